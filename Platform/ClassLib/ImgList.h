#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Platform/ClassLib/Classes.h"
#include "Platform/ClassLib/Graphics.h"

class QIcon;
class QImage;

namespace ClassLib {

class TCustomImageList;

// Ties a client (a tree view, a button) to an image list: the client hears
// of every change of the pictures; the link lets go when the list goes.
class TChangeLink : public TObject {
public:
  explicit TChangeLink(std::function<void()> OnChange);
  ~TChangeLink() override;
  TCustomImageList* GetSender() const { return MSender; }
  void SetSender(TCustomImageList* List);

private:
  friend class TCustomImageList;
  TCustomImageList* MSender = nullptr;
  std::function<void()> MOnChange;
};

// A row of pictures of one size (16 x 16 unless set), drawn by index. A
// bitmap wider than one picture adds as many pictures as it holds side by
// side; a smaller one is placed at the top left of its picture.
class TCustomImageList : public TComponent {
public:
  explicit TCustomImageList(TComponent* AOwner);
  int GetWidth() const { return MWidth; }
  int GetHeight() const { return MHeight; }
  // Changing the size empties the list.
  void SetWidth(int Value);
  void SetHeight(int Value);
  int GetCount() const { return static_cast<int>(MImages.size()); }

  // Adds the pictures of Image; returns the index of the first, -1 when the
  // bitmap is empty. Mask is ignored: the bitmap's own transparency counts.
  int Add(const TBitmap* Image, const TBitmap* Mask = nullptr);
  // As Add, with the pixels of MaskColor transparent.
  int AddMasked(const TBitmap* Image, TColor MaskColor);
  void Delete(int Index);
  void Clear();
  // Copies picture Index into Image.
  void GetBitmap(int Index, TBitmap* Image) const;
  // Draws picture Index at (X, Y); a disabled picture is drawn greyed.
  void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true) const;
  // The pixels of picture Index (the layer's drawing); EListError outside.
  const QImage& GetImage(int Index) const;
  // Picture Index as an icon, made once for the picture: what draws it again
  // and again (a tree's rows) hands the style the same icon each time, whose
  // pixmaps the style's cache then keeps once, not once for every drawing.
  const QIcon& GetIcon(int Index) const;

  void RegisterChanges(TChangeLink* Link) { Link->SetSender(this); }
  void UnRegisterChanges(TChangeLink* Link) {
    if (Link->GetSender() == this)
      Link->SetSender(nullptr);
  }
  TNotifyEvent OnChange;

protected:
  ~TCustomImageList() override;
  void Change();

private:
  friend class TChangeLink;
  int AddImage(const QImage& Strip);
  int MWidth = 16;
  int MHeight = 16;
  std::vector<std::unique_ptr<QImage>> MImages;
  // The icons made so far, by the index of their picture.
  mutable std::vector<std::unique_ptr<QIcon>> MIcons;
  std::vector<TChangeLink*> MLinks;
};

class TImageList : public TCustomImageList {
public:
  explicit TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}

protected:
  ~TImageList() override = default;
};

} // namespace ClassLib
