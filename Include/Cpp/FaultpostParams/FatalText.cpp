#include "Include/Cpp/FaultpostParams/FatalText.h"

namespace Faultpost {

TFatalText::TFatalText(std::string Own) {
  *this += std::move(Own);
}

TFatalText::TFatalText(const char* Own) : TFatalText(std::string(Own)) {}

TFatalText TFatalText::Of(std::string_view Offered) {
  TFatalText Text;
  Text.Take(Offered);
  return Text;
}

TFatalText& TFatalText::operator+=(std::string Own) {
  MOwn.push_back(std::make_unique<std::string>(std::move(Own)));
  MParts.push_back(*MOwn.back());
  return *this;
}

TFatalText& TFatalText::Take(std::string_view Offered) {
  MParts.push_back(Offered);
  return *this;
}

TFatalText& TFatalText::Take(const TFatalText& Other) {
  MParts.insert(MParts.end(), Other.MParts.begin(), Other.MParts.end());
  return *this;
}

TFatalText& TFatalText::Append(TFatalText&& Other) {
  for (std::unique_ptr<std::string>& Own : Other.MOwn)
    MOwn.push_back(std::move(Own));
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
