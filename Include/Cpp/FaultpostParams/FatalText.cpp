/*
 * Builds a report's message from owned strings and views of offered texts without copying the
 * offered ones. Each owned string sits in its own heap block, so its view in MParts stays valid
 * when the text or its vectors move. C strings are measured in 64 KiB steps, each marking the
 * report's progress.
 */
#include "Include/Cpp/FaultpostParams/FatalText.h"

#include <cstring>

#include "Platform/System/FatalSignals.h"

namespace Faultpost {

namespace {

// The most of a C string read between two steps of a report.
constexpr std::size_t MeasureStep = 64 * 1024;

} // namespace

std::string_view Measured(const TOffered& Offered) {
  if (Offered.MSize != TOffered::Unknown)
    return {Offered.MData, Offered.MSize};
  // memchr stops at the first match: nothing past the string's end is read.
  for (std::size_t Size = 0;; Size += MeasureStep) {
    if (const void* End = std::memchr(Offered.MData + Size, '\0', MeasureStep))
      return {Offered.MData,
              static_cast<std::size_t>(static_cast<const char*>(End) - Offered.MData)};
    // A 64 KiB step without a terminator counts as progress, so a long string never stalls the
    // watch.
    Platform::MarkFatalReportProgress();
  }
}

TFatalText::TFatalText(std::string Own) {
  *this += std::move(Own);
}

TFatalText::TFatalText(const char* Own) : TFatalText(std::string(Own)) {}

TFatalText TFatalText::Of(const TOffered& Offered) {
  TFatalText Text;
  Text.Take(Offered);
  return Text;
}

TFatalText& TFatalText::operator+=(std::string Own) {
  MOwn.push_back(std::make_unique<std::string>(std::move(Own)));
  MParts.push_back(*MOwn.back());
  return *this;
}

TFatalText& TFatalText::Take(const TOffered& Offered) {
  MParts.push_back(Measured(Offered));
  return *this;
}

TFatalText& TFatalText::Take(const TFatalText& Other) {
  // Only views are copied here, so Other's owned strings must outlive this text.
  MParts.insert(MParts.end(), Other.MParts.begin(), Other.MParts.end());
  return *this;
}

TFatalText& TFatalText::Append(TFatalText&& Other) {
  for (std::unique_ptr<std::string>& Own : Other.MOwn)
    MOwn.push_back(std::move(Own));
  // Ownership moves first; the moved strings keep their addresses, so the views taken stay valid.
  Take(Other);
  Other.MOwn.clear();
  Other.MParts.clear();
  return *this;
}

std::size_t TFatalText::Size() const {
  std::size_t Size = 0;
  for (const std::string_view Part : MParts)
    Size += Part.size();
  return Size;
}

std::string TFatalText::Whole() const {
  std::string Text;
  Text.reserve(Size());
  for (const std::string_view Part : MParts)
    Text += Part;
  return Text;
}

} // namespace Faultpost
