#pragma once

#include <string>

namespace zarvo::bench {

// A class source of typical shape for the front-end and compiler
// benchmarks: `methods` methods of about 13 lines each (locals, loops,
// calls, string building, member access, conditions), a native and
// top-level statements.  It compiles in a tree that has Object (with max
// and abs) and Point(a, b).
inline std::string GeneratedMethod(int n) {
  std::string i = std::to_string(n);
  return "function method" + i + "(a, b) {\r\n"
         "  var i, s, t;\r\n"
         "  s = \"item\\t\" + " + i + ";\r\n"
         "  for (i = 0; i < a.size(); i++) {\r\n"
         "    t = a.get(i);\r\n"
         "    if (t != null && t.x > b || t is Point) s = s + \",\" + t.getName();\r\n"
         "    else count += 1;\r\n"
         "  }\r\n"
         "  while (b > 0) { b = b - 1; x = max(x, abs(b * 2 - 3)); if (x > 99) break; }\r\n"
         "  for (t in list) t.move(dx, -dy);\r\n"
         "  $score += update(new Point(x, y));\r\n"
         "  return s;\r\n"
         "}\r\n";
}

inline std::string GeneratedClass(int methods) {
  std::string s = "extends classes.lang.Object;\r\nnative draw;\r\nfunction update(p) { return p.x; }\r\n";
  for (int m = 0; m < methods; ++m) s += GeneratedMethod(m);
  return s + "// top level\r\nx = 0;\r\nwhile (x < 10) { x++; update(this); draw(); }\r\n";
}

// The same class in Lua, method for method and statement for statement, for
// comparing the compiler with `luac5.4 -p` on sources of the same shape and
// about the same size.
inline std::string GeneratedLuaMethod(int n) {
  std::string i = std::to_string(n);
  return "function method" + i + "(a, b)\r\n"
         "  local i, s, t\r\n"
         "  s = \"item\\t\" .. " + i + "\r\n"
         "  i = 0 while i < a:size() do\r\n"
         "    t = a:get(i)\r\n"
         "    if t ~= nil and t.x > b or isa(t, Point) then s = s .. \",\" .. t:getName()\r\n"
         "    else count = count + 1 end\r\n"
         "  i = i + 1 end\r\n"
         "  while b > 0 do b = b - 1; x = max(x, abs(b * 2 - 3)); if x > 99 then break end end\r\n"
         "  for _, t in ipairs(list) do t:move(dx, -dy) end\r\n"
         "  score = score + update(Point.new(x, y))\r\n"
         "  return s\r\n"
         "end\r\n";
}

inline std::string GeneratedLuaClass(int methods) {
  std::string s = "local Object = require(\"Object\")\r\nlocal draw = draw\r\nfunction update(p) return p.x end\r\n";
  for (int m = 0; m < methods; ++m) s += GeneratedLuaMethod(m);
  return s + "-- top level\r\nx = 0\r\nwhile x < 10 do x = x + 1; update(this); draw() end\r\n";
}

}  // namespace zarvo::bench
