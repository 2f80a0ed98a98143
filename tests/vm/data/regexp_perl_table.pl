# Prints the expected rows of the regular-expression comparison table in
# regexp_test.cpp as perl computes them:  perl regexp_perl_table.pl regexp_cases.tsv
# Each case line: kind (match, subst, split), command, subject (\xHH and \n
# escapes), split limit; tab-separated.
use strict; no utf8;
sub lit { my $s = shift; $s =~ s/([^ -~]|["\\])/$1 eq "\\" ? "\\\\" : $1 eq '"' ? "\\\"" : sprintf("\\%03o", ord $1)/ge; return "\"$s\""; }
sub unesc { my $s = shift; $s =~ s/\\x([0-9a-f]{2})/chr hex $1/ge; $s =~ s/\\n/\n/g; return $s; }
open my $f, '<', $ARGV[0] or die;
while (<$f>) {
  chomp; my ($kind, $cmd, $subj, $limit) = split /\t/, $_, -1;
  my $s = unesc($subj);
  # the command text goes into C++ as written; \x escapes are the command's own
  my @out;
  if ($kind eq 'match') {
    my $ok; eval "if (\$s =~ $cmd) { \$ok = 1; \@out = (\$&); for my \$i (1..\$#-) { push \@out, defined \$-[\$i] ? substr(\$s, \$-[\$i], \$+[\$i]-\$-[\$i]) : '' } }"; die $@ if $@;
    print "  {\"match\", ", lit($cmd), ", ", lit($s), ", 0, ", ($ok?"true":"false"), ", {", join(", ", map { lit($_) } @out), "}},\n";
  } elsif ($kind eq 'subst') {
    my $t = $s; my $ok = eval "\$t =~ $cmd"; die $@ if $@;
    print "  {\"subst\", ", lit($cmd), ", ", lit($s), ", 0, ", ($ok?"true":"false"), ", {", lit($t), "}},\n";
  } else {
    my @p = eval "split $cmd, \$s, $limit"; die $@ if $@;
    print "  {\"split\", ", lit($cmd), ", ", lit($s), ", $limit, true, {", join(", ", map { lit(defined $_ ? $_ : "") } @p), "}},\n";
  }
}
