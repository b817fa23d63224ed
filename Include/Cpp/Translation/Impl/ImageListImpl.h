#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Include/Cpp/FileUtils/Result.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/Managers.h"
#include "Include/Cpp/Utils/CopyProtected.h"

namespace XML {
class TElement;
class TIndexedElement;
} // namespace XML

namespace TranslationImpl {

class TItemWriter;

class TImages;

// The implementation of an image list. Every image operation goes to the
// project's pool with the identifier at the given position; the list reports
// its own changes to its owner (a form or a text list), which registers it
// with the project and unregisters it again.
class TImageListImpl : public TCopyProtected {
public:
  // A new, empty list with a fresh IDRef.
  explicit TImageListImpl(TImageListManager* Owner);
  // A list read from its ImageList element; a malformed element raises
  // Translation::EInvalidFile.
  TImageListImpl(TImageListManager* Owner, const XML::TIndexedElement& Element);
  // Frees the cached element; the images stay in the pool.
  ~TImageListImpl() override;

  // The new identifier, or the reason the project file took no bytes.
  FileUtils::TResult<int> Add(const FileUtils::TFileName& FileName);
  FileUtils::TResult<int> Add(Translation::TImageData ImageData, const std::string& Label);
  FileUtils::TResult<void> ReplaceImage(int Index, const FileUtils::TFileName& FileName);
  void Erase(int Index);
  void SetLabel(int Index, const std::string& Label);

  int GetIDRef() const;
  int Count() const;
  int IndexOf(int ID) const;
  int GetID(int Index) const;
  std::string GetLabel(int Index) const;
  Translation::TImageData GetImageData(int Index) const;

  // The ImageList element, built when none is cached; the list keeps it.
  XML::TElement* GetElement();
  // Writes the element straight from the model; GetElement's tree is the
  // one this text parses to.
  void Write(TItemWriter& Writer) const;
  TImages* GetImages();
  const TImages* GetImages() const;

private:
  // Appends the identifier of an image the pool took.
  FileUtils::TResult<int> Listed(FileUtils::TResult<int> ID);
  void Initialize(const XML::TIndexedElement& Element);
  void Changed();
  void CheckIndex(int Index, const char* Function) const;

  TImageListManager* MOwner;
  int MIDRef;
  std::unique_ptr<XML::TElement> MElement;
  bool MInitializing;
  std::vector<int> MImageIDs;
};

} // namespace TranslationImpl
