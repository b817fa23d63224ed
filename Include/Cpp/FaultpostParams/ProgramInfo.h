#pragma once

#include <string>

#include "Include/Cpp/Utils/ImplPointer.h"

namespace Faultpost {

class TProgramInfoImpl;

// What a fatal-error report says about the program that failed. Language is
// never set by the program, so it is always empty.
class TProgramInfo {
public:
  TProgramInfo();
  TProgramInfo(const TProgramInfo& Other);
  TProgramInfo& operator=(const TProgramInfo&) = delete;
  ~TProgramInfo();

  void SetCompanyName(const std::string& Value);
  void SetProgramName(const std::string& Value);
  void SetBuildDate(const std::string& Value);
  void SetEmail(const std::string& Value);
  void SetReportURL(const std::string& Value);

  std::string GetCompanyName() const;
  std::string GetProgramName() const;
  std::string GetBuildDate() const;
  std::string GetEmail() const;
  std::string GetLanguage() const;
  std::string GetReportURL() const;

private:
  Memory::TImplPointer<TProgramInfoImpl> MImpl;
};

} // namespace Faultpost
