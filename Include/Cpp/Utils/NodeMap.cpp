#include "Include/Cpp/Utils/NodeMap.h"

#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "Include/Cpp/Errors/FailureHooks.h"

namespace Utils {

class TMappedNodeImpl {
public:
  TMappedNodeImpl(std::int32_t ID, std::int32_t Type) : MID(ID), MType(Type) {}
  TMappedNodeImpl(const TMappedNodeImpl& Other)
      : MID(Other.MID), MType(Other.MType), MFirst(Other.MFirst), MMore(CopyOf(Other.MMore)) {}
  TMappedNodeImpl& operator=(const TMappedNodeImpl& Other) {
    MID = Other.MID;
    MType = Other.MType;
    MFirst = Other.MFirst;
    MMore = CopyOf(Other.MMore);
    return *this;
  }

  std::int32_t GetID() const { return MID; }
  std::int32_t GetType() const { return MType; }

  bool HasProperty(const std::string& Name) const { return Find(Name) != nullptr; }

  void SetIntProperty(const std::string& Name, std::int32_t Value) {
    if (TIntValue* Found = Find(Name))
      Found->Value = Value;
    else if (!MFirst)
      MFirst = TIntValue{&NameOf(Name), Value};
    else {
      if (!MMore)
        MMore = std::make_unique<std::vector<TIntValue>>();
      MMore->push_back(TIntValue{&NameOf(Name), Value});
    }
  }

  std::int32_t GetIntProperty(const std::string& Name) const {
    const TIntValue* Found = Find(Name);
    if (Found == nullptr)
      InvariantTest("IntIt!=MIntValueMap.end()", "There is no int property with ID='" + Name + "'.",
                    "TMappedNodeImpl::GetIntProperty", SOURCE_MODULE, __LINE__);
    return Found->Value;
  }

private:
  // The names are few (a node kind's names, the same for every node of the
  // kind): each is kept once for the process.
  static const std::string& NameOf(const std::string& Name) {
    static std::set<std::string>* const Names = new std::set<std::string>;
    return *Names->insert(Name).first;
  }
  struct TIntValue {
    const std::string* Name;
    std::int32_t Value;
  };
  // A node has a property or two, and there is one node per tree row: the
  // first property is held in place, any more in a short list searched in
  // order, which costs far less memory and time per node than a map.
  TIntValue* Find(const std::string& Name) {
    if (MFirst && *MFirst->Name == Name)
      return &*MFirst;
    if (MMore)
      for (TIntValue& Value : *MMore)
        if (*Value.Name == Name)
          return &Value;
    return nullptr;
  }
  static std::unique_ptr<std::vector<TIntValue>>
  CopyOf(const std::unique_ptr<std::vector<TIntValue>>& Values) {
    return Values ? std::make_unique<std::vector<TIntValue>>(*Values) : nullptr;
  }
  const TIntValue* Find(const std::string& Name) const {
    return const_cast<TMappedNodeImpl*>(this)->Find(Name);
  }

  std::int32_t MID;
  std::int32_t MType;
  std::optional<TIntValue> MFirst;
  // Made only for a second property: most nodes never have one.
  std::unique_ptr<std::vector<TIntValue>> MMore;
};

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

TMappedNode::TMappedNode(std::int32_t ID, std::int32_t Type)
    : MImpl(new TMappedNodeImpl(ID, Type)) {}

TMappedNode::TMappedNode(const TMappedNode& Other) = default;
TMappedNode& TMappedNode::operator=(const TMappedNode& Other) = default;
TMappedNode::~TMappedNode() = default;

std::int32_t TMappedNode::GetID() const {
  return MImpl->GetID();
}
std::int32_t TMappedNode::GetType() const {
  return MImpl->GetType();
}
bool TMappedNode::HasProperty(const std::string& Name) const {
  return MImpl->HasProperty(Name);
}
void TMappedNode::SetIntProperty(const std::string& Name, std::int32_t Value) {
  MImpl->SetIntProperty(Name, Value);
}
std::int32_t TMappedNode::GetIntProperty(const std::string& Name) const {
  return MImpl->GetIntProperty(Name);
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
