/*
 * Holds the program's own texts for a fatal-error report behind an implementation pointer: each
 * setter stores its value in the object's TProgramInfoImpl, and each getter returns a copy of it.
 * No setter writes Language, so GetLanguage returns the empty string that the impl starts with.
 */
#include "Include/Cpp/FaultpostParams/ProgramInfo.h"

namespace Faultpost {

class TProgramInfoImpl {
public:
  std::string CompanyName;
  std::string ProgramName;
  std::string BuildDate;
  std::string Email;
  std::string Language;
  std::string ReportURL;
};

// Every object gets its impl here, so the setters and getters dereference MImpl without a check.
TProgramInfo::TProgramInfo() : MImpl(new TProgramInfoImpl) {}
TProgramInfo::TProgramInfo(const TProgramInfo& Other) = default;
TProgramInfo::~TProgramInfo() = default;

void TProgramInfo::SetCompanyName(const std::string& Value) {
  MImpl->CompanyName = Value;
}
void TProgramInfo::SetProgramName(const std::string& Value) {
  MImpl->ProgramName = Value;
}
void TProgramInfo::SetBuildDate(const std::string& Value) {
  MImpl->BuildDate = Value;
}
void TProgramInfo::SetEmail(const std::string& Value) {
  MImpl->Email = Value;
}
void TProgramInfo::SetReportURL(const std::string& Value) {
  MImpl->ReportURL = Value;
}

std::string TProgramInfo::GetCompanyName() const {
  return MImpl->CompanyName;
}
std::string TProgramInfo::GetProgramName() const {
  return MImpl->ProgramName;
}
std::string TProgramInfo::GetBuildDate() const {
  return MImpl->BuildDate;
}
std::string TProgramInfo::GetEmail() const {
  return MImpl->Email;
}
std::string TProgramInfo::GetLanguage() const {
  return MImpl->Language;
}
std::string TProgramInfo::GetReportURL() const {
  return MImpl->ReportURL;
}

} // namespace Faultpost
