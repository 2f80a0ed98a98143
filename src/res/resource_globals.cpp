/*
 * Holds the process-wide resource state in one object created on first use and hands it out
 * through plain getters and setters. Statements go through whichever runner is installed.
 * Expressions are evaluated by running an assignment statement and reading back the global it
 * sets.
 */
#include "res/resource_globals.h"

#include "res/resource.h"
#include "res/tree_stamp.h"

namespace zarvo {
namespace {

struct ResourceGlobals {
  TResource* root = nullptr;
  std::string base_directory;
  std::string system_directory;
  StatementRunner runner;
};

ResourceGlobals& Globals() {
  static ResourceGlobals globals;
  return globals;
}

}  // namespace

TResource* RootResource() { return Globals().root; }
// Setting the root counts as a change of the tree, so TreeChanged is called after storing it.
void SetRootResource(TResource* root) {
  Globals().root = root;
  TreeChanged();
}

const std::string& BaseDirectory() { return Globals().base_directory; }
void SetBaseDirectory(std::string path) { Globals().base_directory = std::move(path); }
const std::string& SystemDirectory() { return Globals().system_directory; }
void SetSystemDirectory(std::string path) { Globals().system_directory = std::move(path); }

StatementRunner SetStatementRunner(StatementRunner runner) {
  std::swap(Globals().runner, runner);
  return runner;
}

int RunStatement(std::string_view cp932_statement) {
  // A copy: the statement may install another runner while it runs.
  StatementRunner runner = Globals().runner;
  return runner ? runner(cp932_statement) : 0;
}

Value* EvaluateExpression(std::string_view expr) {
  // For the expression "1+2" the statement run is "extends Object; $_tmp_valueOf=1+2;".
  std::string text = "extends Object; $_tmp_valueOf=";
  text.append(expr);
  text += ";";
  RunStatement(text);
  return GlobalValueCell("$_tmp_valueOf");
}

}  // namespace zarvo
