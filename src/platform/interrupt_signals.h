#pragma once

namespace zarvo {

// Ctrl-C (SIGINT) and SIGTERM for a command that runs scripts: the first
// signal only records itself, so the run stops at its next safe point
// (between two slices of the interpreter) and the command ends normally,
// writing out everything printed; a second signal of either kind ends the
// program at once, for a run stuck where no safe point comes.
void CatchInterruptSignals();

// The signal recorded since CatchInterruptSignals, or 0.
int PendingInterruptSignal();

// The exit status that tells the shell a run was ended by `signal`: 128
// plus its number (130 for SIGINT, 143 for SIGTERM).
int InterruptExitStatus(int signal);

}  // namespace zarvo
