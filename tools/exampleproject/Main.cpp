// Makes the sample project of examples/ from its sources: the form files and
// the text list written for it, a screenshot of the note window drawn here,
// and German beside English. Arguments: the sources' folder and the project
// file to write (replaced when it exists).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "Include/Cpp/Errors/FailureHooks.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/FormUtils.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TextListUtils.h"
#include "Include/Cpp/Translation/TranslationProject.h"

namespace {

namespace fs = std::filesystem;

// A filled rectangle of the screenshot, in pixels, with its colour. Left and Top are included and
// Right and Bottom are not.
struct TBox {
  int Left, Top, Right, Bottom;
  unsigned char Red, Green, Blue;
};

// The note window as it looks: a grey face, the title edit, the text area and
// the two buttons, at the places the form file gives.
bool WriteScreenshot(const std::string& Path) {
  const int Width = 420, Height = 320;
  // Boxes are painted in order, so later ones cover earlier ones. The first covers the whole image
  // and serves as the background.
  const std::vector<TBox> Boxes = {
      {0, 0, Width, Height, 212, 208, 200}, {56, 4, 300, 25, 255, 255, 255},
      {8, 60, 412, 280, 255, 255, 250},     {8, 8, 40, 20, 40, 40, 40},
      {8, 38, 20, 50, 255, 255, 255},       {256, 288, 331, 313, 228, 226, 220},
      {336, 288, 411, 313, 228, 226, 220},  {0, 0, Width, 2, 120, 120, 120}};
  // Three bytes per pixel, rows in order: pixel (X 10, Y 2) starts at (2 * 420 + 10) * 3 = 2550.
  std::vector<unsigned char> Pixels(static_cast<std::size_t>(Width * Height * 3));
  for (const TBox& Box : Boxes)
    for (int Y = Box.Top; Y < Box.Bottom; ++Y)
      for (int X = Box.Left; X < Box.Right; ++X) {
        unsigned char* Pixel = &Pixels[static_cast<std::size_t>((Y * Width + X) * 3)];
        Pixel[0] = Box.Red;
        Pixel[1] = Box.Green;
        Pixel[2] = Box.Blue;
      }
  FILE* File = std::fopen(Path.c_str(), "wb");
  if (File == nullptr)
    return false;
  jpeg_compress_struct Info;
  jpeg_error_mgr Errors;
  // With libjpeg's standard error handler, a fatal error exits the program instead of returning
  // here.
  Info.err = jpeg_std_error(&Errors);
  jpeg_create_compress(&Info);
  jpeg_stdio_dest(&Info, File);
  // These fields must be set before jpeg_set_defaults, which reads in_color_space to choose its
  // defaults.
  Info.image_width = Width;
  Info.image_height = Height;
  Info.input_components = 3;
  Info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&Info);
  jpeg_set_quality(&Info, 85, TRUE);
  jpeg_start_compress(&Info, TRUE);
  while (Info.next_scanline < Info.image_height) {
    // Rows are 420 * 3 = 1260 bytes apart. Each call writes one row and advances next_scanline.
    JSAMPROW Row = &Pixels[static_cast<std::size_t>(Info.next_scanline) * Width * 3];
    jpeg_write_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_compress(&Info);
  jpeg_destroy_compress(&Info);
  // jpeg_finish_compress flushes the data into File, so a failed close shows up as false.
  return std::fclose(File) == 0;
}

} // namespace

// A build tool's failure hooks: a broken invariant ends it loudly.
void InvariantTest(const std::string& Condition, const std::string& Message,
                   const std::string& Function, const std::string& File, int Line) {
  // Never returns. A broken invariant aborts the build tool instead of letting it continue.
  std::fprintf(stderr, "exampleproject: %s: %s (%s in %s at %d)\n", Condition.c_str(),
               Message.c_str(), Function.c_str(), File.c_str(), Line);
  std::abort();
}

// Has C linkage like the C runtime's assertion hook, and it also aborts.
extern "C" void _assert(const char* Expression, const char* File, int Line) {
  std::fprintf(stderr, "exampleproject: assertion %s failed in %s at %d\n", Expression, File, Line);
  std::abort();
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: exampleproject <sources folder> <project file>\n");
    return 2;
  }
  const fs::path Sources = argv[1];
  // Made absolute so that parent_path names a folder even for a bare file name. "out.tpr" is then
  // built as "out.tpr.building" beside it.
  const fs::path Target = fs::absolute(argv[2]);
  const fs::path Work = Target.parent_path() / (Target.filename().string() + ".building");
  const fs::path Shot = Target.parent_path() / "NoteForm.jpg.building";
  // Clears what an earlier run left behind, including the work file kept by an early return below.
  // A missing path is not an error here.
  fs::remove(Work);
  fs::remove(Shot);
  {
    Translation::TTranslationProject Project(Work.string(), "EN");
    Project.SetID("POCKET_NOTES");
    Project.SetLabel("Pocket Notes");
    Project.SetComment(
        "The sample project of the editor: two forms and a text list of a small note "
        "taker, with German beside English.");
    Project.AddLanguage("DE");
    std::set<std::string> NewComponents;
    // An empty result from ImportForm is taken as failure.
    for (const char* Name : {"NoteForm.dfm", "FindForm.dfm"})
      if (Translation::FormUtils::ImportForm(Project, NewComponents, (Sources / Name).string())
              .empty()) {
        std::fprintf(stderr, "exampleproject: %s could not be imported\n", Name);
        return 1;
      }
    if (!Translation::TextListUtils::ImportTextList(Project, (Sources / "Messages.xml").string())) {
      std::fprintf(stderr, "exampleproject: Messages.xml could not be imported\n");
      return 1;
    }
    // The screenshot of the note window, with the title edit marked.
    if (!WriteScreenshot(Shot.string()))
      return 1;
    // Found by the name the imported NoteForm.dfm gives it.
    Translation::TFormPointer Note = Project.GetForm("NoteForm");
    const FileUtils::TResult<int> Image =
        Note->GetImageList()->Add(FileUtils::TFileName(Shot.string()));
    // Removed before the result is checked, so the temporary picture is gone on both paths.
    fs::remove(Shot);
    if (!Image) {
      std::fprintf(stderr, "exampleproject: the screenshot could not be added: %s\n",
                   Image.Reason().Text().c_str());
      return 1;
    }
    Note->SetImage(*Image);
    // The same rectangle as the title edit's box in the screenshot. Every component shares the
    // image, but only TitleEdit gets a rectangle.
    Note->SetImageRect(56, 4, 300, 25);
    Note->SetCaption("DE", "Taschennotizen");
    for (int Index = 0; Index < Note->ComponentCount(); ++Index)
      Note->GetComponent(Index)->SetImage(*Image);
    Note->GetComponent("TitleEdit")->SetImageRect(56, 4, 300, 25);
    Note->GetComponent("SaveButton")->SetCaption("DE", "&Speichern");
    Note->GetComponent("CloseButton")
        ->SetCaption("DE", "S&chlie\xC3\x9F"
                           "en");
    Project.GetForm("FindForm")->SetCaption("DE", "In Notizen suchen");
    Translation::TTextListPointer Texts = Project.GetTextList(0);
    for (int Index = 0; Index < Texts->Count(); ++Index)
      if (Texts->Get(Index)->GetID() == "NoteSaved$Label")
        Texts->Get(Index)->SetText("DE", "Notiz gespeichert");
    // Cleared first, so Copy writes a fresh file instead of finding one already there.
    fs::remove(Target);
    if (!Project.Copy(Target.string())) {
      std::fprintf(stderr, "exampleproject: %s could not be written\n", Target.c_str());
      return 1;
    }
  }
  // The project's scope has ended by now, so the work file is removed only after the project is
  // done with it.
  fs::remove(Work);
  return 0;
}
