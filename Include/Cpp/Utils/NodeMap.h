#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace Utils {

class TNodeMapImpl;

// The record kept for one identifier: a type number and named properties.
// Copies are independent. There is one per tree row: its values are held in
// place, not behind a pointer, and a node has a property or two.
class TMappedNode {
public:
  TMappedNode(std::int32_t ID, std::int32_t Type);
  TMappedNode(const TMappedNode& Other);
  TMappedNode& operator=(const TMappedNode& Other);
  ~TMappedNode();

  std::int32_t GetID() const;
  std::int32_t GetType() const;
  // True when Name is a property of any kind.
  bool HasProperty(const std::string& Name) const;
  // Stores Name as an integer property, whatever kind it was before.
  void SetIntProperty(const std::string& Name, std::int32_t Value);
  std::int32_t GetIntProperty(const std::string& Name) const;

private:
  // A property: the number of its name among the process's names (from 1;
  // 0 for none) and its value.
  struct TIntValue {
    std::uint32_t Name;
    std::int32_t Value;
  };
  std::int32_t* Find(const std::string& Name);
  const std::int32_t* Find(const std::string& Name) const {
    return const_cast<TMappedNode*>(this)->Find(Name);
  }

  std::int32_t MID;
  std::int32_t MType;
  // The first property in place; any more in a short list searched in order,
  // made only for a second property, which most nodes never have.
  TIntValue MFirst{0, 0};
  std::unique_ptr<std::vector<TIntValue>> MMore;
};

// Gives objects that carry only an integer tag a record of their own: hands
// out identifiers from 1 and keeps a node under each.
class TNodeMap : public TCopyProtected {
public:
  TNodeMap();
  ~TNodeMap() override;

  // The stored node; the reference stays valid until that node is erased or
  // the map is cleared or destroyed.
  TMappedNode& AddMappedNode(std::int32_t Type);
  TMappedNode& GetMappedNode(std::int32_t ID);
  void EraseMappedNode(std::int32_t ID);
  // Removes every node; identifiers start from 1 again.
  void Clear();

private:
  Memory::TImplPointer<TNodeMapImpl> MImpl;
};

} // namespace Utils
