#pragma once

#include <cstdint>
#include <string>

#include "Include/Cpp/Utils/CopyProtected.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace Utils {

class TMappedNodeImpl;
class TNodeMapImpl;

// The record kept for one identifier: a type number and named properties.
// Copies are independent.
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
  Memory::TImplPointer<TMappedNodeImpl> MImpl;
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
