// Screenshots: the image lists page (add, replace and delete screenshots,
// edit their labels), the choice of a form's, component's or text's
// screenshot, and the highlight rectangle that the user draws on it with the
// mouse or the keys.
#include "Glossdesk/Forms/MainGUI.h"

#include "Glossdesk/Forms/MainGUI.Edit_p.h"
#include "Glossdesk/Forms/PageHelpers.h"
#include "Glossdesk/Forms/ProjectFiles.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FileUtils/FileError.h"
#include "Include/Cpp/FileUtils/Result.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/ExceptionUtils.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "Include/Cpp/Utils/Tracker.h"
#include "Platform/ClassLib/Jpeg.h"
#include "Platform/ClassLib/SysUtils.h"

namespace Glossdesk {

using namespace ClassLib;

namespace {

// The value under "Last Dir" that keeps the folder of the image dialog.
const char* const AddImageDir = "Add Image";

// A number with its thousands set apart by commas: 1,048,576.
std::string Grouped(std::uint64_t Number) {
  std::string Digits = std::to_string(Number);
  for (std::size_t Position = Digits.size(); Position > 3; Position -= 3)
    Digits.insert(Position - 3, ",");
  return Digits;
}

// Why a chosen file cannot become a screenshot, or empty when it can: the
// pool refuses what it cannot store (Translation::ReadImageFile), and only a
// JPEG picture can be shown.
std::string ImageFileRefusal(const std::string& Path) {
  using Translation::EImageFileError;
  FileUtils::TFileName FileName;
  // A name the system cannot hold names no file.
  if (!TryFileName(Path, FileName))
    return "The file does not exist.";
  std::vector<unsigned char> Bytes;
  try {
    const Translation::TImageData Data = Translation::ReadImageFile(FileName);
    Bytes.resize(static_cast<std::size_t>(Data->GetSize()));
    Data->Read(Bytes.data(), 0, Data->GetSize());
  } catch (const EImageFileError& E) {
    switch (E.GetReason()) {
    case EImageFileError::FILE_MISSING:
      return "The file does not exist.";
    case EImageFileError::FILE_NOT_REGULAR:
      return "The file is not a regular file.";
    case EImageFileError::FILE_EMPTY:
      return "The file is empty.";
    case EImageFileError::FILE_TOO_LARGE:
      return "The file is larger than " + Grouped(Translation::MAX_IMAGE_SIZE) + " bytes.";
    case EImageFileError::FILE_UNREADABLE:
      break;
    }
    // Permission, sharing and the disk's own errors each have their words.
    const FileUtils::TFileError Why(E.GetSystemError());
    return "The file cannot be read." + (Why.Code() != 0 ? " " + Why.Text() : std::string());
  }
  try {
    TJPEGImage Picture;
    Picture.LoadFromBytes(Bytes.data(), Bytes.size());
    Picture.CheckWholeData();
  } catch (const EJPEGTooLarge& E) {
    return "The picture of " + Grouped(E.GetWidth()) + " x " + Grouped(E.GetHeight()) +
           " pixels is too large: a picture can have at most " + Grouped(TJPEGImage::MaxSide()) +
           " pixels on a side and " + Grouped(TJPEGImage::MaxPixels()) + " pixels in all.";
  } catch (const EInvalidGraphic&) {
    return "The file holds no JPEG picture that can be shown.";
  }
  return std::string();
}

// Why the project file took no image: no room, or the system's own reason.
// What names the change ("add the image"), Chosen the same with the chosen
// file.
std::string ImageStoreFailure(const FileUtils::TFileError& Reason, const std::string& Chosen,
                              const std::string& What) {
  if (Reason.IsDiskFull())
    return "Was unable to " + What + " because there was not enough free disk space.";
  return "Was unable to " + Chosen + ". " + Reason.Text();
}

using EditSupport::Shown;

// The IDRef of the selected node's item when the node is of Kind; -1 without
// a project, a selection or such a node.
int SelectedItemIDRef(TMainForm& Form, TNodeType Kind) {
  TTreeNode* Node = Form.ProjectView->GetSelected();
  if (Form.GetProject() == nullptr || Node == nullptr || Node->GetData() == nullptr)
    return -1;
  Utils::TMappedNode& Entry = Form.GetNodeMap().GetMappedNode(
      static_cast<int>(reinterpret_cast<std::intptr_t>(Node->GetData())));
  if (Entry.GetType() != Kind || !Entry.HasProperty(IDRefProperty))
    return -1;
  return Entry.GetIntProperty(IDRefProperty);
}

template <class TItemPointer> std::optional<TRect> RectOf(const TItemPointer& Item) {
  if (!Item->HasImageRect())
    return std::nullopt;
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  Item->GetImageRect(Left, Top, Right, Bottom);
  return Rect(Left, Top, Right, Bottom);
}

// The rectangle of the item that Find finds for IDRef (none for -1); of a
// linked item its target's (one step).
template <class TFind> std::optional<TRect> LinkedRect(int IDRef, const TFind& Find) {
  if (IDRef < 0)
    return std::nullopt;
  auto Item = Find(IDRef);
  if (Item->HasLink())
    Item = Find(Item->GetLink());
  return RectOf(Item);
}

// The highlight rectangle that PaintBox shows: that of the selected node's
// item; of a linked item its target's.
std::optional<TRect> ShownRect(TMainForm& Form, const TPaintBox* PaintBox) {
  const Translation::TTranslationProject* Project = Form.GetProject();
  if (PaintBox == Form.ComponentPB)
    return LinkedRect(SelectedItemIDRef(Form, COMPONENT_NODE),
                      [Project](int IDRef) { return Project->GetComponentFromIDRef(IDRef); });
  if (PaintBox == Form.TextPB)
    return LinkedRect(SelectedItemIDRef(Form, TEXT_NODE),
                      [Project](int IDRef) { return Project->GetTextFromIDRef(IDRef); });
  const int IDRef = SelectedItemIDRef(Form, FORM_NODE);
  if (PaintBox != Form.FormPB || IDRef < 0)
    return std::nullopt;
  return RectOf(Form.GetProject()->GetFormFromIDRef(IDRef));
}

// Where the keys' point and the highlight rectangle are, as a screen reader
// says them.
std::string ScreenshotPlace(TPoint Cross, const std::optional<TRect>& Shown) {
  const auto Pair = [](int X, int Y) { return std::to_string(X) + ", " + std::to_string(Y); };
  std::string Place = "Cross at " + Pair(Cross.X, Cross.Y);
  if (!Shown)
    return Place + "; no rectangle";
  return Place + "; rectangle " + Pair(Shown->Left, Shown->Top) + " to " +
         Pair(Shown->Right, Shown->Bottom);
}

// A click on the screenshot: Ctrl removes the rectangle, the left button
// moves its top-left corner (or makes a new one of 80 x 20 there), another
// button moves its bottom-right corner to just beyond the point.
template <class TItemPointer>
void SetRectByClick(TItemPointer Item, TMouseButton Button, TShiftState Shift, int X, int Y) {
  int Left = -1, Top = -1, Right = -1, Bottom = -1;
  const bool Has = Item->HasImageRect();
  if (Has)
    Item->GetImageRect(Left, Top, Right, Bottom);
  if (Shift.Contains(ssCtrl))
    Item->SetImageRect(-1, -1, -1, -1);
  else if (Button == mbLeft && Has)
    Item->SetImageRect(X, Y, Right, Bottom);
  else if (Button == mbLeft)
    Item->SetImageRect(X, Y, X + 80, Y + 20);
  else if (Has)
    Item->SetImageRect(Left, Top, X + 2, Y + 2);
}

// The mark of the keys' point: a white cross lined with black, so that it
// shows on any picture, whose arms start 3 pixels off the point, so that the
// pixel itself stays in sight.
constexpr int PointMarkReach = 8;

void DrawPointMark(TCanvas* Canvas, TPoint Point) {
  const int X = Point.X;
  const int Y = Point.Y;
  const TRect Arms[] = {Rect(X - 7, Y, X - 2, Y + 1), Rect(X + 3, Y, X + 8, Y + 1),
                        Rect(X, Y - 7, X + 1, Y - 2), Rect(X, Y + 3, X + 1, Y + 8)};
  TBrush* Brush = Canvas->GetBrush();
  Brush->Style = bsSolid;
  Brush->Color = clBlack;
  for (const TRect& Arm : Arms)
    Canvas->FillRect(Rect(Arm.Left - 1, Arm.Top - 1, Arm.Right + 1, Arm.Bottom + 1));
  Brush->Color = clWhite;
  for (const TRect& Arm : Arms)
    Canvas->FillRect(Arm);
}

// The nearest point of the picture that PaintBox lies on.
TPoint OnPicture(const TPaintBox* PaintBox, TPoint Point) {
  return {std::clamp(Point.X, 0, std::max(PaintBox->GetWidth() - 1, 0)),
          std::clamp(Point.Y, 0, std::max(PaintBox->GetHeight() - 1, 0))};
}

// A page's screenshot area: the scroll box that takes the keys, the paint
// box on the picture, the paint box's mouse handler, whose rules the keys
// follow, and the help on the keys.
struct TScreenshotArea {
  TScrollBox* Box = nullptr;
  TPaintBox* PaintBox = nullptr;
  void (TMainForm::*MouseDown)(TObject*, TMouseButton, TShiftState, int, int) = nullptr;
  TLabel* Keys = nullptr;
};

// The area of the scroll box or the paint box Part.
TScreenshotArea AreaOf(TMainForm& Form, const TObject* Part) {
  const TScreenshotArea Areas[] = {
      {Form.FormImageSB, Form.FormPB, &TMainForm::FormPBMouseDown, Form.FormImageKeysLabel},
      {Form.ComponentImageSB, Form.ComponentPB, &TMainForm::ComponentPBMouseDown,
       Form.ComponentImageKeysLabel},
      {Form.TextImageSB, Form.TextPB, &TMainForm::TextPBMouseDown, Form.TextImageKeysLabel},
  };
  for (const TScreenshotArea& Area : Areas)
    if (Area.Box == Part || Area.PaintBox == Part)
      return Area;
  return {};
}

// The mark of the keys' point while the screenshot has the focus, under the
// highlight rectangle, which a corner set by the keys brings close to it.
void PaintScreenshot(TMainForm& Form, TPaintBox* PaintBox) {
  if (AreaOf(Form, PaintBox).Box->Focused())
    DrawPointMark(PaintBox->GetCanvas(), Form.GetImagePoint(PaintBox));
  if (const std::optional<TRect> Shown = ShownRect(Form, PaintBox))
    DrawHighlightFrame(PaintBox->GetCanvas(), Shown->Left, Shown->Top, Shown->Right, Shown->Bottom);
}

// The pool identifier at entry ItemIndex of an image combo box, -1 for the
// empty entry or none.
int ChosenImageID(TComboBox* ComboBox, const Translation::TConstImageListPointer& List) {
  const int Index = ComboBox->GetItemIndex();
  return Index > 0 ? List->GetID(Index - 1) : -1;
}

} // namespace

void TMainForm::BindImageEvents() {
  ImageListLB->OnClick = Bind(this, &TMainForm::ImageListLBClick);
  ImageLabelEdit->OnChange = Bind(this, &TMainForm::ImageLabelEditChange);
  FormImageCB->OnClick = Bind(this, &TMainForm::FormImageCBClick);
  ComponentImageCB->OnClick = Bind(this, &TMainForm::ComponentImageCBClick);
  TextImageCB->OnClick = Bind(this, &TMainForm::TextImageCBClick);
  FormPB->OnPaint = Bind(this, &TMainForm::FormPBPaint);
  ComponentPB->OnPaint = Bind(this, &TMainForm::ComponentPBPaint);
  TextPB->OnPaint = Bind(this, &TMainForm::TextPBPaint);
  FormPB->OnMouseDown = Bind(this, &TMainForm::FormPBMouseDown);
  ComponentPB->OnMouseDown = Bind(this, &TMainForm::ComponentPBMouseDown);
  TextPB->OnMouseDown = Bind(this, &TMainForm::TextPBMouseDown);
  for (TScrollBox* Box : {FormImageSB, ComponentImageSB, TextImageSB}) {
    Box->OnKeyDown = Bind(this, &TMainForm::ImageSBKeyDown);
    Box->OnEnter = Bind(this, &TMainForm::ImageSBEnterExit);
    Box->OnExit = Bind(this, &TMainForm::ImageSBEnterExit);
  }
}

// ---- Image lists page -------------------------------------------------------------

void TMainForm::ImageListLBClick(TObject* /*Sender*/) {
  ShowSelectedImage();
}

void TMainForm::ImageLabelEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  const int Index = ImageListLB->GetItemIndex();
  if (Index < 0)
    return;
  const std::string Text = ImageLabelEdit->GetText();
  GetSelectedImageList()->SetLabel(Index, EditSupport::Typed(Text));
  ImageListLB->GetItems()->Put(Index, Text);
  ImageListLB->SetItemIndex(Index);
}

void TMainForm::AddImageActionUpdate(TObject* Sender) {
  if (auto* Action = dynamic_cast<TAction*>(Sender))
    Action->SetEnabled(SelectedNodeKind() == IMAGE_LIST_NODE);
}

void TMainForm::ImageLineSelectedUpdate(TObject* Sender) {
  if (auto* Action = dynamic_cast<TAction*>(Sender))
    Action->SetEnabled(SelectedNodeKind() == IMAGE_LIST_NODE && ImageListLB->GetItemIndex() >= 0);
}

void TMainForm::AddImageActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::AddImageActionExecute");
  if (!AddImageAction->GetEnabled())
    return;
  AddImageDialog->SetOptions(AddImageDialog->GetOptions().Include(ofAllowMultiSelect));
  LoadInitialDirDialog(AddImageDialog, AddImageDir);
  if (!AddImageDialog->Execute())
    return;
  SaveInitialDirDialog(AddImageDir);
  int FirstNewLine = -1;
  {
    EditSupport::TFillingGuard Filling(MFillingPage);
    Translation::TImageListPointer List = GetSelectedImageList();
    TStrings* Lines = ImageListLB->GetItems();
    for (const std::string& Path : AddImageDialog->GetFiles()) {
      std::string Refusal = ImageFileRefusal(Path);
      std::optional<FileUtils::TResult<int>> Added;
      if (Refusal.empty()) {
        try {
          Added.emplace(List->Add(FileUtils::TFileName(Path)));
        } catch (const Exceptions::EException& E) {
          // The file changed between the test and the reading.
          Refusal = E.what();
        }
      }
      if (!Refusal.empty()) {
        ShowWarningMessage("Was unable to add the image '" + Path + "'. " + Refusal,
                           "Add Image failed");
        continue;
      }
      // The project file failed: the next files would fail the same way.
      if (!*Added) {
        ShowWarningMessage(
            ImageStoreFailure(Added->Reason(), "add the image '" + Path + "'", "add the image"),
            "Add Image failed");
        break;
      }
      Lines->Add(Shown(List->GetLabel(List->Count() - 1)));
      if (FirstNewLine < 0)
        FirstNewLine = Lines->GetCount() - 1;
    }
    // The first screenshot of a form goes to the form and its components
    // that show none.
    TTreeNode* Parent = ProjectView->GetSelected()->GetParent();
    if (FirstNewLine >= 0 && List->Count() == 1 && Parent != nullptr &&
        Parent->GetData() != nullptr && NodeEntry(Parent).GetType() == FORM_NODE)
      AssignNewImage(GetFormFromIDRef(NodeEntry(Parent)));
  }
  ImageListLB->SetItemIndex(FirstNewLine);
  ShowSelectedImage();
}

void TMainForm::ReplaceImageActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::ReplaceImageActionExecute");
  if (!ReplaceImageAction->GetEnabled())
    return;
  const int Index = ImageListLB->GetItemIndex();
  if (!AskYesNoQuestion("Are you sure you want to replace the image '" +
                            ImageListLB->GetItems()->Get(Index) + "'?",
                        "Replace Image", true))
    return;
  LoadInitialDirDialog(AddImageDialog, AddImageDir);
  AddImageDialog->SetOptions(AddImageDialog->GetOptions().Exclude(ofAllowMultiSelect));
  if (!AddImageDialog->Execute())
    return;
  SaveInitialDirDialog(AddImageDir);
  const std::string Path = AddImageDialog->GetFileName();
  std::string Refusal = ImageFileRefusal(Path);
  std::optional<FileUtils::TResult<void>> Replaced;
  if (Refusal.empty()) {
    try {
      Replaced.emplace(GetSelectedImageList()->ReplaceImage(Index, FileUtils::TFileName(Path)));
    } catch (const Exceptions::EException& E) {
      Refusal = E.what();
    }
  }
  if (!Refusal.empty())
    ShowWarningMessage("Was unable to replace the image with '" + Path + "'. " + Refusal,
                       "Replace Image failed");
  else if (*Replaced)
    ShowSelectedImage();
  else
    ShowWarningMessage(ImageStoreFailure(Replaced->Reason(),
                                         "replace the image with '" + Path + "'",
                                         "replace the image"),
                       "Replace Image failed");
}

void TMainForm::DeleteImageActionExecute(TObject* /*Sender*/) {
  TRACK("TMainForm::DeleteImageActionExecute");
  if (!DeleteImageAction->GetEnabled())
    return;
  const int Index = ImageListLB->GetItemIndex();
  TStrings* Lines = ImageListLB->GetItems();
  if (!AskYesNoQuestion("Are you sure you want to delete the image '" + Lines->Get(Index) + "'?",
                        "Delete Image", true))
    return;
  EditSupport::TFillingGuard Filling(MFillingPage);
  const int Count = Lines->GetCount();
  const int Next = Count == 1 ? -1 : Index == Count - 1 ? Index - 1 : Index;
  GetSelectedImageList()->Erase(Index);
  Lines->Delete(Index);
  ImageListLB->SetItemIndex(Next);
  ShowSelectedImage();
}

// ---- Image choice of forms, components and texts -----------------------------------

void TMainForm::FormImageCBClick(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  Translation::TFormPointer Form = GetSelectedForm();
  Translation::TImageListPointer List = Form->GetImageList();
  Form->SetImage(ChosenImageID(FormImageCB, List));
  UpdateImageCBSelection(FormImageCB, List, FormImage, FormPB);
}

void TMainForm::ComponentImageCBClick(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  RemoveFromNewComponents();
  Translation::TImageListPointer List = GetSelectedComponentForm()->GetImageList();
  GetSelectedComponent()->SetImage(ChosenImageID(ComponentImageCB, List));
  UpdateImageCBSelection(ComponentImageCB, List, ComponentImage, ComponentPB);
  EditSupport::RepaintSelectedNode(ProjectView);
}

void TMainForm::TextImageCBClick(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  Translation::TImageListPointer List = GetSelectedTextTextList()->GetImageList();
  GetSelectedText()->SetImage(ChosenImageID(TextImageCB, List));
  UpdateImageCBSelection(TextImageCB, List, TextImage, TextPB);
}

// ---- Highlight rectangles -----------------------------------------------------------

// A linked item shows the rectangle of its target (one step).
void TMainForm::ComponentPBPaint(TObject* /*Sender*/) {
  PaintScreenshot(*this, ComponentPB);
}

void TMainForm::TextPBPaint(TObject* /*Sender*/) {
  PaintScreenshot(*this, TextPB);
}

void TMainForm::FormPBPaint(TObject* /*Sender*/) {
  PaintScreenshot(*this, FormPB);
}

// A linked item, or one without a screenshot, takes no click. The keys'
// point follows every click.
void TMainForm::ComponentPBMouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState Shift,
                                     int X, int Y) {
  MImagePoints[ComponentPB] = {X, Y};
  Translation::TComponentPointer Component = GetSelectedComponent();
  if (!Component->HasLink() && Component->GetImage() > 0) {
    RemoveFromNewComponents();
    SetRectByClick(Component, Button, Shift, X, Y);
    ComponentPB->Repaint();
    EditSupport::RepaintSelectedNode(ProjectView);
  }
  TellScreenshotPlace(ComponentPB);
}

void TMainForm::TextPBMouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState Shift, int X,
                                int Y) {
  MImagePoints[TextPB] = {X, Y};
  Translation::TTextPointer Text = GetSelectedText();
  if (!Text->HasLink() && Text->GetImage() > 0) {
    SetRectByClick(Text, Button, Shift, X, Y);
    TextPB->Repaint();
  }
  TellScreenshotPlace(TextPB);
}

void TMainForm::FormPBMouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState Shift, int X,
                                int Y) {
  MImagePoints[FormPB] = {X, Y};
  Translation::TFormPointer Form = GetSelectedForm();
  if (Form->GetImage() > 0) {
    SetRectByClick(Form, Button, Shift, X, Y);
    FormPB->Repaint();
  }
  TellScreenshotPlace(FormPB);
}

TPoint TMainForm::GetImagePoint(const TPaintBox* PaintBox) const {
  const auto Found = MImagePoints.find(PaintBox);
  return OnPicture(PaintBox, Found != MImagePoints.end() ? Found->second : TPoint{});
}

void TMainForm::TellScreenshotPlace(const TPaintBox* PaintBox) {
  if (TScrollBox* Box = AreaOf(*this, PaintBox).Box)
    Box->SetAccessibleDescription(
        ScreenshotPlace(GetImagePoint(PaintBox), ShownRect(*this, PaintBox)));
}

void TMainForm::ImageSBKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
  const TScreenshotArea Area = AreaOf(*this, Sender);
  if (Area.Box == nullptr || Shift.Contains(ssAlt))
    return;
  TPoint Point = GetImagePoint(Area.PaintBox);
  if (Key == VK_RETURN) {
    // A click there: Shift makes it the right button's, and Ctrl counts as
    // it does with the mouse, so the handler's rule decides.
    Key = 0;
    (this->*Area.MouseDown)(Area.PaintBox, Shift.Contains(ssShift) ? mbRight : mbLeft, Shift,
                            Point.X, Point.Y);
    return;
  }
  // Ctrl and an arrow is left to the scroll box, which scrolls.
  if (Shift.Contains(ssCtrl))
    return;
  const int Step = Shift.Contains(ssShift) ? 10 : 1;
  switch (Key) {
  case VK_LEFT:
    Point.X -= Step;
    break;
  case VK_RIGHT:
    Point.X += Step;
    break;
  case VK_UP:
    Point.Y -= Step;
    break;
  case VK_DOWN:
    Point.Y += Step;
    break;
  default:
    return;
  }
  Key = 0;
  Point = OnPicture(Area.PaintBox, Point);
  MImagePoints[Area.PaintBox] = Point;
  TellScreenshotPlace(Area.PaintBox);
  const int X = Area.PaintBox->GetLeft() + Point.X;
  const int Y = Area.PaintBox->GetTop() + Point.Y;
  Area.Box->ScrollInView(
      Rect(X - PointMarkReach, Y - PointMarkReach, X + PointMarkReach + 1, Y + PointMarkReach + 1));
  Area.PaintBox->Repaint();
}

void TMainForm::ImageSBEnterExit(TObject* Sender) {
  const TScreenshotArea Area = AreaOf(*this, Sender);
  if (Area.PaintBox == nullptr)
    return;
  Area.PaintBox->Repaint();
  // The help on the keys that the box takes comes into sight with it, below
  // as much of the box as the page shows: no key scrolls the page, and the
  // arrows move the cross.
  if (auto* Page = dynamic_cast<TTabSheet*>(Area.Box->GetParent());
      Page != nullptr && Area.Box->Focused())
    Page->ScrollInView(Area.Keys);
}

} // namespace Glossdesk
