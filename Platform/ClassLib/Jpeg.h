#pragma once

#include <cstddef>
#include <memory>

#include "Platform/ClassLib/Classes.h"
#include "Platform/ClassLib/Graphics.h"

namespace ClassLib {

// A picture read from a JPEG file image through libjpeg. Data that is no
// JPEG picture, or whose picture is larger than the layer takes (its size
// is checked before memory is taken), raises EInvalidGraphic, which the
// caller may show; the image then keeps what it held.
class TJPEGImage : public TRasterGraphic {
public:
  TJPEGImage();
  ~TJPEGImage() override;
  std::unique_ptr<TGraphic> Clone() const override;
  void LoadFromBytes(const void* Data, std::size_t Size);
  // Reads from the stream's position to its end.
  void LoadFromStream(TStream* Stream);
};

} // namespace ClassLib
