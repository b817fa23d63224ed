#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/ClassLib/Controls.h"
#include "Platform/ClassLib/StdCtrls.h"

namespace ClassLib {

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line text field. Text goes out with CR LF line ends and may come
// in with CR LF, CR or LF; positions count a line end as one character, and
// lines are the text's lines (a long line wrapped on screen is one line).
// Setting a different text from code raises OnChange, as typing does; each
// typed character raises it once. Only plain text is held.
//
// The field takes Enter itself (while WantReturns): after the key-down and
// key-press handling (unless a handler took the key) the typed character
// goes to the control as a WM_CHAR message, 13 for Enter and Shift+Enter,
// 10 for Ctrl+Enter; the control inserts a line break for either. A
// read-only field breaks no line and leaves Enter to the form's default
// button. It also takes the standard edit messages WM_CUT, WM_COPY,
// WM_PASTE (plain text) and WM_CLEAR.
class TCustomRichEdit : public TCustomEdit {
public:
  explicit TCustomRichEdit(TComponent* AOwner);

  std::string GetText() const override;
  void SetText(const std::string& Value) override;

  bool GetPlainText() const { return MPlainText; }
  void SetPlainText(bool Value) { MPlainText = Value; }
  TScrollStyle GetScrollBars() const { return MScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool GetWordWrap() const { return MWordWrap; }
  void SetWordWrap(bool Value);
  // Where WordWrap is false, the lines at the text's start that wrap at the
  // field's width all the same (a heading above text whose lines keep their
  // own breaks); those after them stay unwrapped. None by default.
  int GetWrappedHeadLines() const { return MWrappedHeadLines; }
  void SetWrappedHeadLines(int Value);
  TBorderStyle GetBorderStyle() const { return MBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // Enter stays in the field instead of pressing the form's default button
  // (unless the field is read-only); Esc still reaches the cancel button.
  bool GetWantReturns() const { return MWantReturns; }
  void SetWantReturns(bool Value) { MWantReturns = Value; }
  bool GetWantTabs() const { return MWantTabs; }
  void SetWantTabs(bool Value);
  bool GetHideSelection() const { return MHideSelection; }
  void SetHideSelection(bool Value) { MHideSelection = Value; }

  // Number of lines (0 for an empty field) and one line without its end.
  int GetLineCount() const;
  std::string GetLine(int Index) const;

  int GetSelStart() const override;
  void SetSelStart(int Value) override;
  int GetSelLength() const override;
  void SetSelLength(int Value) override;
  std::string GetSelText() const override;
  void SetSelText(const std::string& Value) override;
  void SelectAll() override;
  void CopyToClipboard() override;
  void CutToClipboard() override;
  void PasteFromClipboard() override;
  void ClearSelection() override;
  // Whether the clipboard holds text that could be pasted here.
  bool CanPaste() const;

  // Length of GetText, in position units (a CR LF counts two).
  int GetTextLen() const;
  // The line that holds a position (-1: the selection's start).
  int LineFromChar(int CharIndex) const;
  // The position of a line's first character (-1: the selection's start
  // line); -1 beyond the last line.
  int LineIndex(int Line) const;
  // The rectangle in which the text is laid out, in client coordinates.
  void SetFormatRect(const TRect& Rect);

  unsigned GetDialogCode() const override;
  bool WidgetHandlesKey(WORD Key, TShiftState Shift) const override;

protected:
  ~TCustomRichEdit() override = default;
  void ReadOnlyChanged() override { Configure(); }
  void FontChanged() override;
  void ColorChanged() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  bool WndProc(QEvent* Event) override;
  void WndMessage(TMessage& Message) override;
  void Resize() override;

private:
  void Configure();
  void ApplyFormatRect();
  // Marks the lines after the wrapped head as unbreakable.
  void ApplyWrappedHeadLines();
  bool MHasFormatRect = false;
  TRect MFormatRect;
  // The character of an Enter key whose key-down handling let it through.
  unsigned MPendingChar = 0;
  bool MPlainText = false;
  TScrollStyle MScrollBars = ssNone;
  bool MWordWrap = true;
  int MWrappedHeadLines = 0;
  TBorderStyle MBorderStyle = bsSingle;
  bool MWantReturns = true;
  bool MWantTabs = false;
  bool MHideSelection = true;
};

class TRichEdit : public TCustomRichEdit {
public:
  explicit TRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {}

protected:
  ~TRichEdit() override = default;
};

class TCustomTabControl;
using TTabChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;
using TDrawTabEvent =
    TEvent<void(TCustomTabControl* Control, int TabIndex, const TRect& Rect, bool Active)>;

// A row of tabs above a framed page area. The user picks a tab with the mouse
// or, while the control has the focus, with the arrow keys: OnChanging may
// refuse the change; then the tab is selected and OnChange raised. Selecting
// a tab from code raises neither.
//
// Tabs are 18 pixels high on a row that starts 2 pixels down (the selected
// tab stands 2 pixels out around); the page area, as the control answers
// TCM_ADJUSTRECT, lies 4 pixels inside the client area at the sides and the
// bottom and 24 pixels below its top.
class TCustomTabControl : public TCustomControl {
public:
  // The selected tab, -1 for none.
  int GetTabIndex() const { return MTabIndex; }
  // Selects a tab from code (-1 for none).
  virtual void SetTabIndex(int Value);
  int GetTabCount() const { return TabCount(); }
  bool GetOwnerDraw() const { return MOwnerDraw; }
  void SetOwnerDraw(bool Value);
  // The rectangle of a tab (not raised), empty for an index outside.
  TRect TabRect(int Index) const;
  // The tab at a client position, -1 over none.
  int IndexOfTabAt(int X, int Y) const;
  // The page area, as TCM_ADJUSTRECT gives it for the client area.
  TRect GetDisplayRect() const;

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  TDrawTabEvent OnDrawTab;

protected:
  explicit TCustomTabControl(TComponent* AOwner);
  ~TCustomTabControl() override = default;

  virtual int TabCount() const = 0;
  virtual std::string TabCaption(int Index) const = 0;
  // Raises OnChanging; whether the selection may change.
  virtual bool CanChange();
  // Raises OnChange.
  virtual void Change();
  // Draws an owner-drawn tab: OnDrawTab, or else fills Rect with the brush.
  virtual void DrawTab(int TabIndex, const TRect& Rect, bool Active);
  // The user picks a tab: CanChange, then the selection, then Change. False
  // when nothing changed.
  bool SelectTabByUser(int Index);
  // The tabs or their captions changed: lay out and draw them again.
  void TabsChanged();

  void AdjustClientRect(TRect& Rect) override;
  void WndMessage(TMessage& Message) override;
  bool WndProc(QEvent* Event) override;
  void TabStopChanged() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  unsigned GetDialogCode() const override { return DLGC_WANTARROWS; }
  void Paint() override;
  // Sets the selection without any event.
  void SetTabIndexValue(int Value);

private:
  void PaintTab(int Index, bool Active);
  int MTabIndex = -1;
  bool MOwnerDraw = false;
};

class TPageControl;

// One page of a page control: its caption is its tab's text.
class TTabSheet : public TWinControl {
public:
  explicit TTabSheet(TComponent* AOwner);

  TPageControl* GetPageControl() const { return MPageControl; }
  // Puts the page into APageControl (after its pages), or takes it out.
  void SetPageControl(TPageControl* APageControl);
  // Position among the page control's pages, -1 outside one.
  int GetPageIndex() const;
  void SetPageIndex(int Value);
  bool GetTabVisible() const { return MTabVisible; }
  void SetTabVisible(bool Value);
  // Position of its tab among the shown tabs, -1 while its tab is hidden.
  int GetTabIndex() const;
  // The least room that the page's controls are laid out in: a page shown
  // smaller keeps its controls where they stand at that size and scrolls
  // over them, and the control that takes the focus is scrolled into sight.
  // (0, 0), as at first, never scrolls.
  void SetMinContentSize(int Width, int Height);
  TPoint GetMinContentSize() const { return MMinContentSize; }
  // The room the controls are laid out in: the page's own, or the least
  // room where that is larger.
  TRect GetClientRect() const override;
  // The page's own size, or the least room where that is larger.
  TPoint GetDesignedRoom() const override;
  // The least width its controls are laid out in while the page scrolls
  // upright: the upright bar takes its room out of the least width, so a
  // page of its least width never scrolls sideways.
  int GetLeastClientWidth() const;
  // How far the page is scrolled: the point of its controls' room at the
  // page's top left corner.
  TPoint GetScrollPosition() const;
  void SetScrollPosition(const TPoint& Position);
  // Scrolls Control into sight, as the focus does: with room for a caption
  // above it and a note below it, from its start where it is larger than
  // the page.
  void ScrollInView(const TControl* Control);
  void FocusChanged(TWinControl* Focused) override;

protected:
  ~TTabSheet() override;
  void BeforeDestruction() override;
  void TextChanged() override;
  QWidget* GetClientWidget() const override;
  void AlignControls(TControl* AControl, TRect& Rect) override;

private:
  friend class TPageControl;
  // Which scroll bars the page shows at its size.
  void ScrollBarsNeeded(bool& Horizontal, bool& Vertical) const;
  TPageControl* MPageControl = nullptr;
  bool MTabVisible = true;
  TPoint MMinContentSize{0, 0};
};

// Tab sheets under tabs; only the active page shows, filling the page area.
// Code sets the active page without OnChanging or OnChange; the user's
// choices (a tab clicked, the arrow keys on the tabs, Ctrl+Tab and
// Ctrl+Shift+Tab while the focus is inside) go through OnChanging first.
class TPageControl : public TCustomTabControl {
public:
  explicit TPageControl(TComponent* AOwner);

  int GetPageCount() const { return static_cast<int>(MPages.size()); }
  TTabSheet* GetPage(int Index) const;
  TTabSheet* GetActivePage() const { return MActivePage; }
  void SetActivePage(TTabSheet* Page);
  int GetActivePageIndex() const;
  void SetActivePageIndex(int Value);
  // The page after (before) CurPage, round the end; with CheckTabVisible
  // only pages whose tab shows. Null when there is none.
  TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const;
  // The user's move to the next (previous) page, through OnChanging.
  void SelectNextPage(bool GoForward, bool CheckTabVisible = true);

  // The tab of a page: that page becomes the active one.
  void SetTabIndex(int Value) override;
  bool DialogKey(WORD Key, TShiftState Shift) override;

protected:
  ~TPageControl() override;
  int TabCount() const override;
  std::string TabCaption(int Index) const override;
  // The selected tab's page becomes the active page, then OnChange.
  void Change() override;

private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  void MovePage(TTabSheet* Page, int Index);
  void ChangeActivePage(TTabSheet* Page);
  void SyncTabIndex();
  TTabSheet* PageOfTab(int TabIndex) const;

  std::vector<TTabSheet*> MPages;
  TTabSheet* MActivePage = nullptr;
};

// Text conversions at the control's boundary.
std::string ToCrLf(const std::string& Text);
std::string ToLf(const std::string& Text);

} // namespace ClassLib

#include "Platform/ClassLib/ComCtrls.Animate.h"
#include "Platform/ClassLib/ComCtrls.ToolBar.h"
#include "Platform/ClassLib/ComCtrls.TreeView.h"
