#include "Include/Cpp/Utils/NodeMap.h"

#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "Include/Cpp/Errors/FailureHooks.h"

namespace Utils {

namespace {

// The names of properties, kept once for the process: a node kind's names,
// the same for every node of the kind, so they are few. A name's number is
// its place + 1; 0 where Name has none and Add is false.
std::uint32_t NameNumber(const std::string& Name, bool Add) {
  static std::vector<std::string>* const Names = new std::vector<std::string>;
  for (std::size_t Place = 0; Place < Names->size(); ++Place)
    if ((*Names)[Place] == Name)
      return static_cast<std::uint32_t>(Place + 1);
  if (!Add)
    return 0;
  Names->push_back(Name);
  return static_cast<std::uint32_t>(Names->size());
}

} // namespace

class TNodeMapImpl : public TCopyProtected {
public:
  TMappedNode& AddMappedNode(std::int32_t Type) {
    const std::int32_t ID = TakeNextID();
    const auto Place = static_cast<std::size_t>(ID) - 1;
    if (Place >= MMappedNodes.size())
      MMappedNodes.resize(Place + 1);
    // Made in place: a copy would copy its implementation too.
    return MMappedNodes[Place].emplace(ID, Type);
  }

  TMappedNode& GetMappedNode(std::int32_t ID) {
    std::optional<TMappedNode>* Node = Find(ID);
    if (Node == nullptr)
      InvariantTest("it!=MMappedNodes.end()", MissingNode(ID), "TNodeMapImpl::GetMappedNode",
                    SOURCE_MODULE, __LINE__);
    return **Node;
  }

  void EraseMappedNode(std::int32_t ID) {
    std::optional<TMappedNode>* Node = Find(ID);
    if (Node == nullptr)
      InvariantTest("it!=MMappedNodes.end()", MissingNode(ID), "TNodeMapImpl::EraseMappedNode",
                    SOURCE_MODULE, __LINE__);
    Node->reset();
  }

  void Clear() {
    MMappedNodes.clear();
    MNextID = 1;
  }

private:
  static std::string MissingNode(std::int32_t ID) {
    return "There is no mapped node with ID='" + std::to_string(ID) + "'.";
  }

  std::optional<TMappedNode>* Find(std::int32_t ID) {
    if (ID < 1 || static_cast<std::size_t>(ID) > MMappedNodes.size())
      return nullptr;
    std::optional<TMappedNode>& Node = MMappedNodes[static_cast<std::size_t>(ID) - 1];
    return Node ? &Node : nullptr;
  }

  // Identifiers count up and are not reused until Clear. Past the largest
  // one they start from 1 again, passing over those still in use.
  std::int32_t TakeNextID() {
    while (Find(MNextID) != nullptr)
      Advance();
    const std::int32_t ID = MNextID;
    Advance();
    return ID;
  }

  void Advance() {
    MNextID = MNextID == std::numeric_limits<std::int32_t>::max() ? 1 : MNextID + 1;
  }

  std::int32_t MNextID = 1;
  // The node of identifier ID in place ID - 1: one per tree row, handed out
  // in order, so places cost less than a tree's nodes and find at once. An
  // erased node leaves its place empty until Clear; a deque never moves the
  // nodes whose references callers hold.
  std::deque<std::optional<TMappedNode>> MMappedNodes;
};

TMappedNode::TMappedNode(std::int32_t ID, std::int32_t Type) : MID(ID), MType(Type) {}

TMappedNode::TMappedNode(const TMappedNode& Other)
    : MID(Other.MID), MType(Other.MType), MFirst(Other.MFirst),
      MMore(Other.MMore ? std::make_unique<std::vector<TIntValue>>(*Other.MMore) : nullptr) {}

TMappedNode& TMappedNode::operator=(const TMappedNode& Other) {
  if (&Other != this) {
    MID = Other.MID;
    MType = Other.MType;
    MFirst = Other.MFirst;
    MMore = Other.MMore ? std::make_unique<std::vector<TIntValue>>(*Other.MMore) : nullptr;
  }
  return *this;
}

TMappedNode::~TMappedNode() = default;

std::int32_t TMappedNode::GetID() const {
  return MID;
}
std::int32_t TMappedNode::GetType() const {
  return MType;
}

std::int32_t* TMappedNode::Find(const std::string& Name) {
  if (MFirst.Name == 0)
    return nullptr;
  const std::uint32_t Number = NameNumber(Name, false);
  if (Number == 0)
    return nullptr;
  if (MFirst.Name == Number)
    return &MFirst.Value;
  if (MMore)
    for (TIntValue& Value : *MMore)
      if (Value.Name == Number)
        return &Value.Value;
  return nullptr;
}

bool TMappedNode::HasProperty(const std::string& Name) const {
  return Find(Name) != nullptr;
}

void TMappedNode::SetIntProperty(const std::string& Name, std::int32_t Value) {
  if (std::int32_t* Found = Find(Name)) {
    *Found = Value;
    return;
  }
  const TIntValue Added{NameNumber(Name, true), Value};
  if (MFirst.Name == 0) {
    MFirst = Added;
    return;
  }
  if (!MMore)
    MMore = std::make_unique<std::vector<TIntValue>>();
  MMore->push_back(Added);
}

std::int32_t TMappedNode::GetIntProperty(const std::string& Name) const {
  const std::int32_t* Found = Find(Name);
  if (Found == nullptr)
    InvariantTest("IntIt!=MIntValueMap.end()", "There is no int property with ID='" + Name + "'.",
                  "TMappedNodeImpl::GetIntProperty", SOURCE_MODULE, __LINE__);
  return *Found;
}

TNodeMap::TNodeMap() : MImpl(new TNodeMapImpl) {}
TNodeMap::~TNodeMap() = default;

TMappedNode& TNodeMap::AddMappedNode(std::int32_t Type) {
  return MImpl->AddMappedNode(Type);
}
TMappedNode& TNodeMap::GetMappedNode(std::int32_t ID) {
  return MImpl->GetMappedNode(ID);
}
void TNodeMap::EraseMappedNode(std::int32_t ID) {
  MImpl->EraseMappedNode(ID);
}
void TNodeMap::Clear() {
  MImpl->Clear();
}

} // namespace Utils
