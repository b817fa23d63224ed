// Planted for the layer check's own test; never built.
#include <cstdio>
#include <fstream>
#include "Include/Cpp/Translation/Impl/FormImpl.h"

void Planted(char* Buffer, std::size_t Size) {
  std::snprintf(Buffer, Size, "%s", "fopen(\"x\", \"rb\")"); // fopen(Name) in a comment
  std::FILE* File = std::fopen(Buffer, "rb");
  Names.erase(std::remove(Names.begin(), Names.end(), Buffer), Names.end());
}
