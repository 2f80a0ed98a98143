#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zarvo {

class TResource;
struct Value;

// The process-wide state of the resource tree, set by the boot and the
// project manager.

// The root of the tree (the kernel resource file's list); null before boot.
// The caller keeps ownership.
TResource* RootResource();
void SetRootResource(TResource* root);

// Relative "src" attributes resolve against the base directory: the system
// directory at boot, afterwards the folder of the page being loaded.
const std::string& BaseDirectory();
void SetBaseDirectory(std::string path);
// The folder of the program's system files (Kernel, Usr).
const std::string& SystemDirectory();
void SetSystemDirectory(std::string path);

// Runs one statement of the scripting language now, to completion, and
// answers 0 (done), 1 (did not compile) or 2 (run-time error).  The VM
// installs its evaluator at boot; until then statements are not run and the
// answer is 0.
using StatementRunner = std::function<int(std::string_view cp932_statement)>;
StatementRunner SetStatementRunner(StatementRunner runner);  // returns the previous one
int RunStatement(std::string_view cp932_statement);

// Runs the statement "$_tmp_valueOf=" + expression and answers that
// global's cell (the value stays there until the next use); null when there
// is no tree of globals.
Value* EvaluateExpression(std::string_view cp932_expression);

}  // namespace zarvo
