#pragma once

// JPEG file images made for tests through libjpeg's compressor: a picture
// whose pixel (x, y) has the colour SampleColour or DetailedColour gives it,
// stored baseline or progressive, in colour, grey or CMYK, whole or cut off.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace TestSupport {

struct TJpegOptions {
  bool Progressive = false;
  bool Grey = false;
  int Quality = 95;
  int RestartRows = 0;
  // Stored as CMYK inverted, as Adobe's programs write it (YCCK: turned
  // into YCCK by the compressor).
  bool Cmyk = false;
  bool Ycck = false;
  // Colours that change from pixel to pixel (DetailedColour) in place of
  // the two halves, so that every block and its colour samples differ.
  bool Detailed = false;
  // CMYK or YCCK stored without Adobe's marker, which tells the colours and
  // that the inks are inverted.
  bool WithoutAdobeMarker = false;
};

// A picture of two halves: red on the left, blue on the right.
inline void SampleColour(int X, int, int Width, unsigned char* Rgb) {
  const bool Left = X < Width / 2;
  Rgb[0] = Left ? 220 : 20;
  Rgb[1] = 30;
  Rgb[2] = Left ? 20 : 220;
}

// Gradients crossed by a fine pattern.
inline void DetailedColour(int X, int Y, unsigned char* Rgb) {
  Rgb[0] = static_cast<unsigned char>((X * 7 + Y) % 256);
  Rgb[1] = static_cast<unsigned char>((Y * 5 + (X / 3 % 2) * 90) % 256);
  Rgb[2] = static_cast<unsigned char>(((X ^ Y) * 3) % 256);
}

inline std::string EncodeJpeg(int Width, int Height, const TJpegOptions& Options = {}) {
  jpeg_compress_struct Info;
  jpeg_error_mgr Errors;
  Info.err = jpeg_std_error(&Errors);
  jpeg_create_compress(&Info);
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  jpeg_mem_dest(&Info, &Buffer, &Size);
  Info.image_width = static_cast<JDIMENSION>(Width);
  Info.image_height = static_cast<JDIMENSION>(Height);
  const bool Cmyk = Options.Cmyk || Options.Ycck;
  Info.input_components = Options.Grey ? 1 : Cmyk ? 4 : 3;
  Info.in_color_space = Options.Grey ? JCS_GRAYSCALE : Cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&Info);
  if (Options.Ycck)
    jpeg_set_colorspace(&Info, JCS_YCCK);
  if (Options.WithoutAdobeMarker)
    Info.write_Adobe_marker = FALSE;
  jpeg_set_quality(&Info, Options.Quality, TRUE);
  if (Options.Progressive)
    jpeg_simple_progression(&Info);
  Info.restart_in_rows = Options.RestartRows;
  jpeg_start_compress(&Info, TRUE);
  std::vector<unsigned char> Row(static_cast<std::size_t>(Width) * 4);
  while (Info.next_scanline < Info.image_height) {
    const int Y = static_cast<int>(Info.next_scanline);
    for (int X = 0; X < Width; ++X) {
      unsigned char Rgb[3];
      if (Options.Detailed)
        DetailedColour(X, Y, Rgb);
      else
        SampleColour(X, Y, Width, Rgb);
      if (Options.Grey) {
        Row[static_cast<std::size_t>(X)] = Rgb[0];
      } else if (Cmyk) {
        // Black takes what the three inks share; inverted, each value is
        // what is left of white.
        const int Most = std::max({Rgb[0], Rgb[1], Rgb[2]});
        unsigned char* Ink = &Row[static_cast<std::size_t>(X) * 4];
        for (int C = 0; C < 3; ++C)
          Ink[C] = static_cast<unsigned char>(Most == 0 ? 255 : Rgb[C] * 255 / Most);
        Ink[3] = static_cast<unsigned char>(Most);
      } else
        for (int C = 0; C < 3; ++C)
          Row[static_cast<std::size_t>(X) * 3 + static_cast<std::size_t>(C)] = Rgb[C];
    }
    JSAMPROW Pointer = Row.data();
    jpeg_write_scanlines(&Info, &Pointer, 1);
  }
  jpeg_finish_compress(&Info);
  jpeg_destroy_compress(&Info);
  std::string Result(reinterpret_cast<const char*>(Buffer), Size);
  std::free(Buffer);
  return Result;
}

// The first Scans scans of a file of several, and the end of the file: a
// progressive file cut off there.
inline std::string FirstScans(const std::string& Jpeg, int Scans) {
  std::size_t At = 0;
  for (int Scan = 0; Scan <= Scans && At != std::string::npos; ++Scan)
    At = Jpeg.find("\xFF\xDA", At == 0 ? 0 : At + 2);
  return At == std::string::npos ? Jpeg : Jpeg.substr(0, At) + "\xFF\xD9";
}

// Bytes with the 16-bit big-endian size fields of the first SOF marker set
// to Width and Height, the rest unchanged.
inline std::string WithDeclaredSize(std::string Jpeg, int Width, int Height) {
  for (std::size_t I = 2; I + 8 < Jpeg.size(); ++I) {
    const unsigned char Marker = static_cast<unsigned char>(Jpeg[I + 1]);
    if (static_cast<unsigned char>(Jpeg[I]) == 0xFF && (Marker == 0xC0 || Marker == 0xC2)) {
      Jpeg[I + 5] = static_cast<char>((Height >> 8) & 0xFF);
      Jpeg[I + 6] = static_cast<char>(Height & 0xFF);
      Jpeg[I + 7] = static_cast<char>((Width >> 8) & 0xFF);
      Jpeg[I + 8] = static_cast<char>(Width & 0xFF);
      break;
    }
  }
  return Jpeg;
}

// A progressive file whose second scan names a component that the frame
// lacks: its header is sound, and libjpeg fails only on reaching that scan.
// Empty for a file of one scan.
inline std::string WithBrokenSecondScan(std::string Jpeg) {
  const std::size_t First = Jpeg.find("\xFF\xDA");
  const std::size_t Second = First == std::string::npos ? First : Jpeg.find("\xFF\xDA", First + 2);
  if (Second == std::string::npos || Second + 5 >= Jpeg.size())
    return std::string();
  // Marker, length, number of components, then the first one's selector.
  Jpeg[Second + 5] = 9;
  return Jpeg;
}

} // namespace TestSupport
