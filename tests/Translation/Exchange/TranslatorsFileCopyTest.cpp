// The steps of an export one by one: image lists and their identifier map,
// free-standing copies of items, and list copies with the IDRef map.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/TranslatorsFile_p.h"
#include "tests/Translation/Exchange/TranslatorsFileFixture.h"
#include "tests/support/Results.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SmallDisk.h"

using namespace TranslatorsFileTests;
using namespace Translation::TranslatorsFile;

namespace {

// Each test gets a scratch folder, a sample project inside it, and a new translator's file with
// default language en and second language de, which the copy steps write into.
class TranslatorsFileCopy : public ::testing::Test {
protected:
  TranslatorsFileCopy()
      : Sample(Folder / "p.ctrprj"),
        Target(std::make_unique<TTranslationProject>(Folder / "t.ctrf", "en", "de")) {}

  // Casting to a const project picks the const GetForm, so tests get the read-only form pointer
  // that the copy functions take as their source.
  TConstFormPointer SourceForm(int Index) const {
    return static_cast<const TTranslationProject&>(*Sample.Project).GetForm(Index);
  }

  // Declared first so it is built before Sample and Target, whose files lie inside it, and removed
  // after them.
  TestSupport::TScratchFolder Folder;
  TSampleProject Sample;
  std::unique_ptr<TTranslationProject> Target;
};

// Image IDs are numbered across the whole file's pool, not per list. The image already added to
// another list holds ID 1, so the two copies get 2 and 3, in source order.
TEST_F(TranslatorsFileCopy, ImagesKeepOrderLabelsAndBytesUnderTheNextFreeIDs) {
  // The new file's pool already holds one image: the copies follow it.
  EXPECT_TRUE(Target->AddTextList()->GetImageList()->Add(Data("first"), "first"));
  TTextListPointer List = Target->AddTextList();
  // The entry 99 to 98 is there before the call and still there after it: CopyImages adds to the
  // map and does not clear it.
  ImageIDMap ImageIDs = {{99, 98}};
  ASSERT_TRUE(CopyImages(SourceForm(0)->GetImageList(), List->GetImageList(), ImageIDs));
  const TConstImageListPointer Copies = List->GetImageList();
  ASSERT_EQ(Copies->Count(), 2);
  EXPECT_EQ(Copies->GetID(0), 2);
  EXPECT_EQ(Copies->GetID(1), 3);
  EXPECT_EQ(Copies->GetLabel(0), "Main 1");
  EXPECT_EQ(Copies->GetLabel(1), "Main 2");
  EXPECT_EQ(Bytes(Copies->GetImageData(0)), "main one");
  EXPECT_EQ(Bytes(Copies->GetImageData(1)), "main two");
  // Each source image ID maps to the ID its copy got in the new pool.
  EXPECT_EQ(ImageIDs, (ImageIDMap{{99, 98}, {Sample.M1, 2}, {Sample.M2, 3}}));
}

// The second form has no images: the call still succeeds, and neither the list nor the map gets an
// entry.
TEST_F(TranslatorsFileCopy, EmptyImageListCopiesNothing) {
  ImageIDMap ImageIDs;
  TTextListPointer List = Target->AddTextList();
  EXPECT_TRUE(CopyImages(SourceForm(1)->GetImageList(), List->GetImageList(), ImageIDs));
  EXPECT_EQ(List->GetImageList()->Count(), 0);
  EXPECT_TRUE(ImageIDs.empty());
}

// An item without an image (-1) stays -1 even with an empty map, and an ID the map does not hold
// (5) also gives -1 rather than failing.
TEST_F(TranslatorsFileCopy, TranslateImageID) {
  const ImageIDMap ImageIDs = {{4, 1}, {7, 2}};
  struct TCase {
    int ImageID;
    int Expected;
  } Cases[] = {{-1, -1}, {4, 1}, {7, 2}, {5, -1}};
  for (const TCase& Case : Cases)
    EXPECT_EQ(TranslateImageID(ImageIDs, Case.ImageID), Case.Expected) << Case.ImageID;
  EXPECT_EQ(TranslateImageID(ImageIDMap(), -1), -1);
}

// A copy has no IDRef (-1) and no link yet. Its image goes through the map passed in, for example
// M2 to 5 and T1 to 8. Messages take no image map.
TEST_F(TranslatorsFileCopy, CopiesAreFreeStandingAndWithoutLinks) {
  const TConstFormPointer Main = SourceForm(0);
  const TComponent Component = CopyComponent(Main->GetComponent(0), "de", {{Sample.M2, 5}});
  EXPECT_EQ(Component.GetIDRef(), -1);
  EXPECT_FALSE(Component.HasLink());
  EXPECT_EQ(Component.GetImage(), 5);
  EXPECT_EQ(Component.GetCaption("de").Get(), "Gut");

  const TText Text = CopyText(Main->GetTextList(0)->Get(0), "de", {{Sample.T1, 8}});
  EXPECT_EQ(Text.GetIDRef(), -1);
  EXPECT_FALSE(Text.HasLink());
  EXPECT_EQ(Text.GetImage(), 8);

  const TTranslationProject& Project = *Sample.Project;
  const TMessage Message = CopyMessage(Project.GetMessageList(0)->Get(1), "de");
  EXPECT_EQ(Message.GetID(), "Both");
  EXPECT_EQ(Message.GetIDRef(), -1);
  EXPECT_FALSE(Message.HasTitleLink());
  EXPECT_FALSE(Message.HasMessageLink());
}

// What a getter delivers is what the copy holds: line breaks follow the
// source's multi-line flag for texts and captions, titles and message notes
// always lose them, hints, other notes and message texts keep them.
TEST_F(TranslatorsFileCopy, LineBreaksAsTheGettersDeliverThem) {
  TTranslationProject& P = *Sample.Project;
  TTextPointer Text = P.GetTextList(0)->Get(0);
  Text->SetText("de", "a\nb");
  Text->SetNote("de", "c\nd");
  for (bool MultiLine : {false, true}) {
    Text->SetMultiLine(MultiLine);
    // The copy keeps the source's multi-line flag, and the text getter turns "a\nb" into "a\r\nb"
    // or "a b" to match it. The note keeps its break either way.
    const TText Copy = CopyText(Text, "de", {{Sample.P1, 1}});
    EXPECT_EQ(Copy.GetMultiLine(), MultiLine);
    EXPECT_EQ(Copy.GetText("de").Get(), MultiLine ? "a\r\nb" : "a b");
    EXPECT_EQ(Copy.GetNote("de").Get(), "c\r\nd");
  }
  TComponentPointer Component = P.GetForm(0)->GetComponent(0);
  Component->SetCaption("de", "e\nf");
  for (bool MultiLine : {false, true}) {
    Component->SetMultiLineCaption(MultiLine);
    const TComponent Copy = CopyComponent(Component, "de", {{Sample.M2, 1}});
    EXPECT_EQ(Copy.GetCaption("de").Get(), MultiLine ? "e\r\nf" : "e f");
    // The hint is not set here: it keeps the sample's line break whatever the caption's flag is.
    EXPECT_EQ(Copy.GetHint("de").Get(), "Schliesst\r\ndas Fenster");
  }
  TMessagePointer Message = P.GetMessageList(0)->Get(0);
  Message->SetTitle("de", "g\nh");
  Message->SetMessage("de", "i\nj");
  Message->SetNote("de", "k\nl");
  // For messages the message text keeps its break, while the title and the note come out with a
  // space.
  const TMessage Copy = CopyMessage(Message, "de");
  EXPECT_EQ(Copy.GetTitle("de").Get(), "g h");
  EXPECT_EQ(Copy.GetMessage("de").Get(), "i\r\nj");
  EXPECT_EQ(Copy.GetNote("de").Get(), "k l");
}

// Only the empty key and the second language: not the default language's
// code, not another language, no note under the empty key.
TEST_F(TranslatorsFileCopy, OnlyTheSourceAndTheSecondLanguageAreCarried) {
  TTranslationProject& P = *Sample.Project;
  TTextPointer Text = P.GetTextList(0)->Get(0);
  TMessagePointer Message = P.GetMessageList(0)->Get(0);
  // Values go under four keys: the empty key for the source, the default language's own code "en",
  // the second language "de", and another language "fr".
  for (const char* Lang : {"", "en", "de", "fr"}) {
    Text->SetText(Lang, std::string("text ") + Lang);
    Text->SetNote(Lang, std::string("note ") + Lang);
    Text->SetVersion(Lang, 10);
    Message->SetTitle(Lang, std::string("title ") + Lang);
    Message->SetMessage(Lang, std::string("message ") + Lang);
    Message->SetNote(Lang, std::string("note ") + Lang);
    Message->SetVersion(Lang, 20);
  }
  const TText TextCopy = CopyText(Text, "de", {{Sample.P1, 1}});
  const TMessage MessageCopy = CopyMessage(Message, "de");
  struct TCase {
    const char* Lang;
    bool Carried;
  } Cases[] = {{"", true}, {"de", true}, {"DE", true}, {"en", false}, {"fr", false}};
  for (const TCase& Case : Cases) {
    const std::string Lang = Case.Lang;
    const std::string Suffix = Lang == "DE" ? "de" : Lang;
    EXPECT_EQ(TextCopy.GetText(Lang).Get(), Case.Carried ? "text " + Suffix : "") << Lang;
    // An uncarried language reads back as an empty string and version 0, the same as a language
    // that was never set.
    EXPECT_EQ(TextCopy.GetVersion(Lang), Case.Carried ? 10 : 0) << Lang;
    EXPECT_EQ(MessageCopy.GetTitle(Lang).Get(), Case.Carried ? "title " + Suffix : "") << Lang;
    EXPECT_EQ(MessageCopy.GetMessage(Lang).Get(), Case.Carried ? "message " + Suffix : "") << Lang;
    EXPECT_EQ(MessageCopy.GetVersion(Lang), Case.Carried ? 20 : 0) << Lang;
    // A note set under the empty key is dropped even though the source text under that key is
    // carried.
    const bool NoteCarried = Case.Carried && !Lang.empty();
    EXPECT_EQ(TextCopy.GetNote(Lang).Get(), NoteCarried ? "note " + Suffix : "") << Lang;
    EXPECT_EQ(MessageCopy.GetNote(Lang).Get(), NoteCarried ? "note " + Suffix : "") << Lang;
  }
}

// With an empty map the image becomes -1, yet the rectangle 3, 4, 5, 6 is copied all the same.
TEST_F(TranslatorsFileCopy, ItemWithoutImageKeepsItsRectangle) {
  TTextPointer Text = Sample.Project->GetTextList(0)->Get(0);
  Text->SetImageRect(3, 4, 5, 6);
  const TText Copy = CopyText(Text, "de", {});
  int Left, Top, Right, Bottom;
  Copy.GetImageRect(Left, Top, Right, Bottom);
  EXPECT_EQ(std::vector<int>({Copy.GetImage(), Left, Top, Right, Bottom}),
            std::vector<int>({-1, 3, 4, 5, 6}));
}

// A list copy brings its label, its images and its items in order, and records each item's old
// IDRef against its copy's new IDRef.
TEST_F(TranslatorsFileCopy, TextListInOrderWithItsImagesAndIDRefs) {
  const TTranslationProject& Project = *Sample.Project;
  const TConstTextListPointer Source = Project.GetTextList(0);
  TTextListPointer List = Target->AddTextList();
  IDRefMap IDRefs;
  ASSERT_TRUE(CopyTextList(Source, List, "de", IDRefs));
  EXPECT_EQ(List->GetLabel().Get(), "Project texts");
  ASSERT_EQ(List->GetImageList()->Count(), 1);
  ASSERT_EQ(List->Count(), 2);
  EXPECT_EQ(List->Get(0)->GetID(), "Hello");
  EXPECT_EQ(List->Get(1)->GetID(), "Bye");
  EXPECT_EQ(IDRefs, (IDRefMap{{Source->Get(0)->GetIDRef(), List->Get(0)->GetIDRef()},
                              {Source->Get(1)->GetIDRef(), List->Get(1)->GetIDRef()}}));
  // Links wait for the conversion.
  EXPECT_FALSE(List->Get(1)->HasLink());
}

// A list with no items still copies its label, comment and images, and adds nothing to the IDRef
// map.
TEST_F(TranslatorsFileCopy, EmptyListsGiveLabelCommentAndImagesOnly) {
  TTranslationProject& P = *Sample.Project;
  TTextListPointer Texts = P.AddTextList();
  Texts->SetLabel("Empty");
  Texts->SetComment("None");
  EXPECT_TRUE(Texts->GetImageList()->Add(Data("lonely"), "Lonely"));
  TMessageListPointer Messages = P.AddMessageList();
  Messages->SetLabel("No messages");
  IDRefMap IDRefs;
  TTextListPointer TextCopy = Target->AddTextList();
  TMessageListPointer MessageCopy = Target->AddMessageList();
  EXPECT_TRUE(CopyTextList(Texts, TextCopy, "de", IDRefs));
  EXPECT_TRUE(CopyMessageList(Messages, MessageCopy, "de", IDRefs));
  EXPECT_TRUE(IDRefs.empty());
  EXPECT_EQ(TextCopy->GetLabel().Get(), "Empty");
  EXPECT_EQ(TextCopy->GetComment().Get(), "None");
  EXPECT_EQ(TextCopy->Count(), 0);
  ASSERT_EQ(TextCopy->GetImageList()->Count(), 1);
  EXPECT_EQ(TextCopy->GetImageList()->GetLabel(0), "Lonely");
  // The message list's label is compared directly, unlike the text list's label, which is read
  // through Get().
  EXPECT_EQ(MessageCopy->GetLabel(), "No messages");
  EXPECT_EQ(MessageCopy->Count(), 0);
}

TEST_F(TranslatorsFileCopy, MessageListInOrderWithIDRefs) {
  const TTranslationProject& Project = *Sample.Project;
  const TConstMessageListPointer Source = Project.GetMessageList(0);
  TMessageListPointer List = Target->AddMessageList();
  IDRefMap IDRefs;
  ASSERT_TRUE(CopyMessageList(Source, List, "de", IDRefs));
  EXPECT_EQ(List->GetComment(), "Project messages");
  ASSERT_EQ(List->Count(), 2);
  EXPECT_EQ(List->Get(0)->GetID(), "NoFile");
  EXPECT_EQ(List->Get(1)->GetID(), "Both");
  EXPECT_EQ(IDRefs, (IDRefMap{{Source->Get(0)->GetIDRef(), List->Get(0)->GetIDRef()},
                              {Source->Get(1)->GetIDRef(), List->Get(1)->GetIDRef()}}));
}

// One entry for every component, text and message; none for forms or lists.
TEST_F(TranslatorsFileCopy, IDRefMapCoversEveryItemOnce) {
  // The forms are copied into the whole target file, then one project text list and one message
  // list, all into a single shared map.
  const TTranslationProject& Project = *Sample.Project;
  IDRefMap IDRefs;
  for (int Index = 0; Index < Project.FormCount(); ++Index)
    ASSERT_TRUE(CopyForm(*Target, Project.GetForm(Index), IDRefs));
  ASSERT_TRUE(CopyTextList(Project.GetTextList(0), Target->AddTextList(), "de", IDRefs));
  ASSERT_TRUE(CopyMessageList(Project.GetMessageList(0), Target->AddMessageList(), "de", IDRefs));
  // OKBtn, Memo1, Greeting, Saved, CloseBtn, Hello, Bye, NoFile, Both.
  EXPECT_EQ(IDRefs.size(), 9u);
  // Forms and lists are not keys in the map, so a link can only be converted when it points to an
  // item.
  EXPECT_EQ(IDRefs.count(Project.GetForm(0)->GetIDRef()), 0u);
  EXPECT_EQ(IDRefs.count(Project.GetTextList(0)->GetIDRef()), 0u);
  // Every new IDRef is at least 1, so none of the copies was left at -1.
  for (const auto& [Old, New] : IDRefs)
    EXPECT_GE(New, 1) << Old;
}

// A file with room for two images refuses the third.
class TranslatorsFileCopyOnASmallDisk : public TranslatorsFileCopy {
protected:
  // The small disk holds 1 MiB, that is 1048576 bytes. Of four 400000-byte images, two fit in
  // 800000 bytes and the third would need 1200000. Without a small disk the test is skipped.
  void SetUp() override {
    std::filesystem::create_directory(Folder / "small");
    Disk = std::make_unique<TestSupport::TSmallDisk>(Folder / "small", 1024 * 1024);
    if (!Disk->Mounted())
      GTEST_SKIP() << Disk->Reason();
    Small = std::make_unique<TTranslationProject>(Folder / "small/t.ctrf", "en", "de");
    Source = Sample.Project->AddTextList();
    Source->SetLabel("Screens");
    // Each seed gives different bytes, so a test can tell which image a copy holds. ValueOr
    // records 0 if Add returns no ID.
    for (unsigned Seed = 1; Seed <= 4; ++Seed)
      IDs.push_back(
          TestSupport::ValueOr(Source->GetImageList()->Add(Data(Noise(400000, Seed)), "shot"), 0));
    // The list gets an item so that a failed list copy can be seen to leave out its items as well.
    AddText(Source, "Shown");
  }
  // Small is released before Disk, so the file on the small disk is closed before the disk itself
  // goes.
  void TearDown() override {
    Small.reset();
    Disk.reset();
  }

  std::unique_ptr<TestSupport::TSmallDisk> Disk;
  std::unique_ptr<TTranslationProject> Small;
  TTextListPointer Source;
  std::vector<int> IDs;
};

// The copy stops at the refused third image and returns false. The two copies already made stay,
// with IDs 1 and 2 in the fresh file, and so do their map entries.
TEST_F(TranslatorsFileCopyOnASmallDisk, RefusedImageStopsTheCopyKeepingTheFirstOnes) {
  TTextListPointer List = Small->AddTextList();
  ImageIDMap ImageIDs;
  EXPECT_FALSE(CopyImages(Source->GetImageList(), List->GetImageList(), ImageIDs));
  ASSERT_EQ(List->GetImageList()->Count(), 2);
  EXPECT_EQ(Bytes(List->GetImageList()->GetImageData(1)), Noise(400000, 2));
  EXPECT_EQ(ImageIDs, (ImageIDMap{{IDs[0], 1}, {IDs[1], 2}}));
}

// When the images fail, the list's label and items are not set and no IDRefs are recorded.
TEST_F(TranslatorsFileCopyOnASmallDisk, RefusedImageLeavesTheListUnset) {
  TTextListPointer List = Small->AddTextList();
  IDRefMap IDRefs;
  EXPECT_FALSE(CopyTextList(Source, List, "de", IDRefs));
  EXPECT_EQ(List->GetLabel().Get(), "");
  EXPECT_EQ(List->Count(), 0);
  EXPECT_TRUE(IDRefs.empty());
}

} // namespace
