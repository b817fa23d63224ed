#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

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

// A picture read from a JPEG file image through libjpeg. Data that is no
// JPEG picture raises EInvalidGraphic, a picture larger than the limits
// below (its size is checked before memory is taken) EJPEGTooLarge; the
// caller may show either, and the image then keeps what it held.
class TJPEGImage : public TRasterGraphic {
public:
  // The largest picture: at most MaxSide() pixels on a side and MaxPixels()
  // pixels in all.
  static int MaxSide();
  static std::uint64_t MaxPixels();

  TJPEGImage();
  ~TJPEGImage() override;
  std::unique_ptr<TGraphic> Clone() const override;
  void LoadFromBytes(const void* Data, std::size_t Size);
  // Reads from the stream's position to its end.
  void LoadFromStream(TStream* Stream);
};

} // namespace ClassLib
