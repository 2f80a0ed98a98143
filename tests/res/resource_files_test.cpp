/*
 * Loads resource files from the fixture's temporary folder and checks links, errors and file
 * creation. Links resolve against the base directory with letter case ignored, and a linked list
 * keeps its own file's name and path. Unknown tags, missing files, tagless files, link loops and
 * too many linked files are each reported with their own message or exception. CreateResource and
 * SaveResource are checked for the files they write, and AttachResource and RemoveResource for how
 * they change the root.
 */
#include <gtest/gtest.h>

#include "platform/host_files.h"
#include "vm/object/global_value.h"
#include "res/res_error.h"
#include "res/resource_fixture.h"

namespace zarvo {
namespace {

TEST_F(ResourceTest, LinkedFilesResolveAgainstTheBaseDirectoryIgnoringCase) {
  WriteFile("Kernel/Resource.zarvores",
            "<resourcelist name=\"root\"><link name=\"ignored\" src=\"kernel\\LIB\\lang.res\"/>"
            "<resourcelist name=\"usrglobal\"/></resourcelist>");
  // The linked file starts with a UTF-8 byte order mark, which the reader has to get past before
  // it reaches the first tag.
  WriteFile("Kernel/lib/Lang.res", "\xEF\xBB\xBF<resourcelist name=\"lang\"><param name=\"p\"/></resourcelist>");
  root = LoadResourceFile("kernel\\resource.zarvores");
  SetRootResource(root.get());
  // The root's path keeps the spelling the caller passed, joined to the base directory, even
  // though the folder on disk is spelled "Kernel".
  EXPECT_EQ(root->SourcePath(), dir + "\\kernel\\resource.zarvores");
  TResource* lang = root->Lookup("lang");  // the linked file's own name
  ASSERT_NE(lang, nullptr);
  EXPECT_EQ(lang->SourcePath(), dir + "\\kernel\\LIB\\lang.res");
  EXPECT_NE(root->Lookup("lang.p"), nullptr);
}

// An unknown tag is skipped and said with the file it stands in and its
// line (in the linked file, not the one linking it); the rest loads.
TEST_F(ResourceTest, AnUnknownTagNamesItsFileAndLine) {
  WriteFile("outer.res", "<resourcelist name=\"outer\">\r\n<link src=\"inner.res\"/></resourcelist>");
  WriteFile("inner.res", "<resourcelist name=\"inner\">\r\n <param name=\"a\"/>\r\n\r\n <parm name=\"title\"/>"
                         "<param name=\"b\"/>\r\n</resourcelist>");
  MessageCapture capture;
  root = LoadResourceFile("outer.res");
  SetRootResource(root.get());
  ASSERT_EQ(capture.shown.size(), 1u);
  EXPECT_EQ(capture.shown[0], "parm" + Utf8ToCp932("は不正なタグ名です") + "\n  at " + HostPath(dir + "\\inner.res") + ":4");
  // The param after the bad tag, on the same line, still loads.
  EXPECT_NE(root->Lookup("inner.b"), nullptr);
}

TEST_F(ResourceTest, MissingAndBrokenFilesAreReportedToTheCaller) {
  WriteFile("outer.res", "<resourcelist><link src=\"gone.res\"/></resourcelist>");
  WriteFile("empty.res", "no tags at all\r\n");
  WriteFile("self.res", "<resourcelist><link src=\"SELF.res\"/></resourcelist>");
  WriteFile("a.res", "<resourcelist><link src=\"b.res\"/></resourcelist>");
  WriteFile("b.res", "<resourcelist><link src=\"a.res\"/></resourcelist>");
  WriteFile("junk.res", std::string("<resourcelist>\0\x81<a", 18));
  {
    MessageCapture capture;
    // A missing linked file both throws and leaves exactly one message, which names the file's
    // full system path.
    EXPECT_THROW(LoadResourceFile("outer.res"), EFileError);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], dir + "\\gone.res" + Utf8ToCp932("が見つかりません"));
  }
  try {
    LoadResourceFile("empty.res");
    ADD_FAILURE();
  } catch (const EResError& e) {
    // A file with no tags at all is refused with a plain "Tag Error".
    EXPECT_STREQ(e.what(), "Tag Error");
  }
  // SELF.res links itself under another letter case, and a.res and b.res link each other. Both are
  // caught as loops instead of recursing.
  for (const char* looped : {"self.res", "a.res"}) {
    try {
      LoadResourceFile(looped);
      ADD_FAILURE() << looped;
    } catch (const EResError& e) {
      EXPECT_NE(std::string(e.what()).find(Utf8ToCp932("は循環してリンクされています")), std::string::npos);
    }
  }
  MessageCapture capture;
  // The tag cut off after the NUL is reported once, with an empty name, yet a tree is still
  // returned instead of an exception being thrown.
  auto partial = LoadResourceFile("junk.res");  // ends inside its body at the NUL
  ASSERT_NE(partial, nullptr);
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0], "invalid Tag : ");
}

// A file that links the next one twice, 30 files deep, would read 2^30
// files; one load stops at its cap with a message naming the file instead.
TEST_F(ResourceTest, OneLoadReadsABoundedNumberOfLinkedFiles) {
  for (int i = 0; i < 30; ++i) {
    std::string next = "f" + std::to_string(i + 1) + ".res";
    WriteFile("f" + std::to_string(i) + ".res",
              "<resourcelist><link src=\"" + next + "\"/><link src=\"" + next + "\"/></resourcelist>");
  }
  WriteFile("f30.res", "<resourcelist name=\"leaf\"/>");
  try {
    // Loading f0 fully would take 2^31 - 1 file reads over all levels, so the cap has to throw
    // long before the doubling gets far.
    LoadResourceFile("f0.res");
    ADD_FAILURE();
  } catch (const EResError& e) {
    EXPECT_NE(std::string(e.what()).find(Utf8ToCp932("リンクされたファイルが多すぎます")), std::string::npos);
  }
  // The count starts again with the next load: a small tree still loads.
  EXPECT_NE(LoadResourceFile("f25.res"), nullptr);
}

TEST_F(ResourceTest, CreateResourceBuildsEachKindAndMissingFiles) {
  // Class records come from whatever is registered for "class"; a plain TResource is enough here.
  // The kind is unregistered at the end so later tests do not see it.
  RegisterResourceKind("class", [](const TSGML&) { return std::make_unique<TResource>(); });
  LoadRoot("<resourcelist><resourcelist name=\"usr\"/></resourcelist>");

  TResource* list = CreateResource("", "usr.list", ResourceKind::kList);
  ASSERT_NE(dynamic_cast<TResourceList*>(list), nullptr);
  // A new global starts as the integer 0.
  auto* global = dynamic_cast<TGlobalValue*>(CreateResource("", "usr.$g", ResourceKind::kGlobal));
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->ValueText(), "0");

  // A relative file name is joined to the base directory, the resource takes the last dotted part
  // as its name, and a missing file is created with a single extends line.
  TResource* cls = CreateResource("Hero.zarvo", "usr.Hero", ResourceKind::kClass);
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->Name(), "Hero");
  EXPECT_EQ(cls->SourcePath(), dir + "\\Hero.zarvo");
  EXPECT_EQ(ReadFile("Hero.zarvo"), "extends classes.lang.Object;\r\n");
  WriteFile("Hero.zarvo", "kept");
  // An absolute path to an existing file still gives a resource but leaves the file as it was.
  CreateResource(dir + "\\Hero.zarvo", "usr.Hero2", ResourceKind::kClass);
  EXPECT_EQ(ReadFile("Hero.zarvo"), "kept");  // an existing file is never overwritten

  TResource* linked = CreateResource("page.cmml", "usr.page", ResourceKind::kLinkedFile);
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(ReadFile("page.cmml"), "<resourcelist name=\"page\">\r\n</resourcelist>\r\n");
  EXPECT_EQ(linked->Name(), "page");
  EXPECT_EQ(linked->SourcePath(), dir + "\\page.cmml");

  // No list named "nowhere" exists to hold the child, so nothing is created.
  EXPECT_EQ(CreateResource("", "nowhere.x", ResourceKind::kList), nullptr);
  EXPECT_EQ(CreateResource("", "usr.$g.x", ResourceKind::kList), nullptr);  // the parent is no list
  UnregisterResourceKind("class");
}

TEST_F(ResourceTest, SaveResourceWritesCrLfLinesToTheSourcePath) {
  WriteFile("proj.res", "<resourcelist name=\"project\"><param name=\"mainPage\" value=\"top\"/></resourcelist>");
  LoadRoot("<resourcelist><resourcelist name=\"loose\"/></resourcelist>");
  std::unique_ptr<TResource> project = LoadResourceFile("proj.res");
  // AttachResource takes ownership of a list, so the loaded tree is released from its unique_ptr
  // and cast to the list type first.
  ASSERT_TRUE(AttachResource("proj", std::unique_ptr<TResourceList>(
                                          dynamic_cast<TResourceList*>(project.release()))));
  EXPECT_EQ(root->Lookup("proj")->Name(), "proj");  // renamed after the path

  // SaveResource writes to the list's SourcePath under its new name, with one element per CRLF
  // line and one space of indent per level.
  EXPECT_TRUE(SaveResource("proj"));
  EXPECT_EQ(ReadFile("proj.res"),
            "<resourcelist name=\"proj\">\r\n"
            " <param name=\"mainPage\" value=\"top\"/>\r\n"
            "</resourcelist>\r\n");

  MessageCapture capture;
  // A list that came from the root text has no source file, so saving it fails with a message. An
  // unknown name fails without one.
  EXPECT_FALSE(SaveResource("loose"));
  EXPECT_EQ(capture.messages, std::vector<std::string>{"loose" + Utf8ToCp932("は保存できません")});
  EXPECT_FALSE(SaveResource("missing"));

  RemoveResource("proj");
  EXPECT_EQ(root->Lookup("proj"), nullptr);
  RemoveResource("proj");  // already gone: nothing happens
}

}  // namespace
}  // namespace zarvo
