#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ClassLib/Classes.h"
#include "Platform/ClassLib/Graphics.h"
#include "Platform/ClassLib/SysUtils.h"

namespace ClassLib {

// A JPEG picture larger than a JPEG image takes, with its size in pixels.
class EJPEGTooLarge : public EInvalidGraphic {
public:
  EJPEGTooLarge(std::string Message, std::uint64_t Width, std::uint64_t Height)
      : EInvalidGraphic(std::move(Message)), MWidth(Width), MHeight(Height) {}
  const char* ClassName() const override { return "EJPEGTooLarge"; }
  std::uint64_t GetWidth() const { return MWidth; }
  std::uint64_t GetHeight() const { return MHeight; }

private:
  std::uint64_t MWidth;
  std::uint64_t MHeight;
};

// A picture read from a JPEG file image through libjpeg. It keeps the file
// image and decodes, once, what is drawn when it is drawn: at its own size
// the parts that the drawing shows, in tiles; shown smaller, the whole
// picture at the smallest of libjpeg's scales that still fills the place.
// A file of several scans (progressive), which libjpeg reads whole for any
// part of it, is rewritten once as one scan of the same pixels, kept beside
// the file image, whose parts are then decoded as a baseline file's; while
// it is read the hourglass shows for a picture large enough to take long.
// The pixels are decoded in the form that is painted. Images of the same
// file image share it and what is decoded of it: the pixels stay while any
// of them holds them, and one that draws holds them until it goes dormant or
// goes; one made of the same file image while another holds them holds them
// from the start (a page filled again with the picture that it shows).
// Data whose header is no JPEG picture raises EInvalidGraphic, a picture
// larger than the limits below (its size is checked before memory is taken)
// EJPEGTooLarge; the caller may show either, and the image then keeps what
// it held. Data that fails further on shows as far as it decodes, grey
// beyond.
class TJPEGImage : public TGraphic {
public:
  // The largest picture: at most MaxSide() pixels on a side and MaxPixels()
  // pixels in all.
  static int MaxSide();
  static std::uint64_t MaxPixels();

  TJPEGImage();
  ~TJPEGImage() override;
  int GetWidth() const override;
  int GetHeight() const override;
  // A copy shares the file image, and holds what is decoded of it where
  // this image does.
  std::unique_ptr<TGraphic> Clone() const override;
  // The whole picture at its size, decoded once.
  const QImage& GetImage() const override;
  void Draw(TCanvas* Canvas, const TRect& Rect) const override;
  // Does now what the first drawing would do first and what takes long: a
  // file of several scans is read and rewritten as one scan, under the
  // hourglass for a large picture. A caller that is about to show the
  // picture makes the wait part of its own work.
  void PrepareDrawing() const;
  // Lets go of the decoded pixels, which go once no image holds them; the
  // file image (and the picture as one scan) stays.
  void Dormant() override;
  void LoadFromBytes(const void* Data, std::size_t Size);
  // Reads from the stream's position to its end.
  void LoadFromStream(TStream* Stream);
  // Reads all of the data at the smallest scale, keeping no pixel, and
  // raises EInvalidGraphic where it fails further on than the header: what
  // a caller checks before it stores a picture, not before it shows one.
  void CheckWholeData() const;

private:
  struct TSource;
  void Load(std::vector<unsigned char> Bytes);
  // Holds what is decoded of the file image, from now until Dormant.
  void Hold() const;
  void DrawTiles(QPainter& Painter, const TRect& Rect, const TRect& Clip) const;
  std::shared_ptr<TSource> MSource;
  mutable bool MHolding = false;
};

} // namespace ClassLib
