#pragma once

#include <cstddef>

namespace Faultpost {

// The small container family of the language-text reader: a singly linked
// list of item pointers with a cursor. Items belong to the list: clearing it
// (and so destroying it) deletes them.
template <class T> class CONTAINER {
public:
  CONTAINER() = default;
  CONTAINER(const CONTAINER&) = delete;
  CONTAINER& operator=(const CONTAINER&) = delete;
  virtual ~CONTAINER() = default;

  virtual void Append(T* Item) = 0;
  virtual void DeleteCurrent() = 0;
  virtual T* RemoveCurrent() = 0;
  virtual void Clear() = 0;
  virtual bool Previous() = 0;
};

template <class T> class LSTCONTAINER : public CONTAINER<T> {
public:
  ~LSTCONTAINER() override { Clear(); }

  // Deletes every node and every item. The nodes are unlinked first, so an
  // item whose destructor asks the list finds it empty.
  void Clear() override {
    TNode* Node = MHead;
    MHead = MTail = MCurrent = nullptr;
    MCount = 0;
    while (Node != nullptr) {
      TNode* Next = Node->Next;
      delete Node->Item;
      delete Node;
      Node = Next;
    }
  }

  std::size_t GetCount() const { return MCount; }
  // The item of the current node, or null when no node is current.
  T* GetCurrent() const { return MCurrent != nullptr ? MCurrent->Item : nullptr; }

protected:
  struct TNode {
    T* Item;
    TNode* Next;
  };
  TNode* MHead = nullptr;
  TNode* MTail = nullptr;
  TNode* MCurrent = nullptr;
  std::size_t MCount = 0;
};

template <class T> class LnkLst : public LSTCONTAINER<T> {
  using TNode = typename LSTCONTAINER<T>::TNode;

public:
  // A node for Item at the tail; in an empty list it becomes current.
  void Append(T* Item) override {
    TNode* Node = new TNode{Item, nullptr};
    if (this->MTail == nullptr) {
      this->MHead = this->MTail = this->MCurrent = Node;
    } else {
      this->MTail->Next = Node;
      this->MTail = Node;
    }
    ++this->MCount;
  }

  void DeleteCurrent() override { delete RemoveCurrent(); }

  // Removes the current node (the tail when none is current) and returns its
  // item; null on an empty list. When the tail goes, the node before it
  // becomes tail and current; otherwise no node is current afterwards.
  T* RemoveCurrent() override {
    if (this->MHead == nullptr)
      return nullptr;
    TNode* Node = this->MCurrent != nullptr ? this->MCurrent : this->MTail;
    TNode* Before = NodeBefore(Node);
    if (Before == nullptr)
      this->MHead = Node->Next;
    else
      Before->Next = Node->Next;
    if (Node == this->MTail) {
      this->MTail = Before;
      this->MCurrent = Before;
    } else {
      this->MCurrent = nullptr;
    }
    --this->MCount;
    T* Item = Node->Item;
    delete Node;
    return Item;
  }

  // Makes the node before the current one current; false at the head or on
  // an empty list.
  bool Previous() override {
    if (this->MCurrent == nullptr || this->MCurrent == this->MHead)
      return false;
    this->MCurrent = NodeBefore(this->MCurrent);
    return true;
  }

  void Rewind() { this->MCurrent = this->MHead; }

  // Without a current node the head becomes current; else the next node.
  // False at the end or on an empty list.
  bool Next() {
    if (this->MCurrent == nullptr) {
      this->MCurrent = this->MHead;
      return this->MCurrent != nullptr;
    }
    if (this->MCurrent->Next == nullptr)
      return false;
    this->MCurrent = this->MCurrent->Next;
    return true;
  }

  // Makes the node of Item current; false (and no node current) when the
  // list does not hold it.
  bool Find(const T* Item) {
    Rewind();
    while (this->MCurrent != nullptr && this->MCurrent->Item != Item)
      this->MCurrent = this->MCurrent->Next;
    return this->MCurrent != nullptr;
  }

private:
  TNode* NodeBefore(const TNode* Node) const {
    TNode* Before = nullptr;
    for (TNode* It = this->MHead; It != nullptr && It != Node; It = It->Next)
      Before = It;
    return Before;
  }
};

} // namespace Faultpost
