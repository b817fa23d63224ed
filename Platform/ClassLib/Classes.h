#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace ClassLib {

// A set of enumerators of one (unscoped) enumeration, as the class library's
// set types: TAnchors, TShiftState, TFontStyles...
template <class E> class TSet {
public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> Items) {
    for (E Item : Items)
      MBits |= Bit(Item);
  }
  constexpr bool Contains(E Item) const { return (MBits & Bit(Item)) != 0; }
  constexpr TSet& Include(E Item) {
    MBits |= Bit(Item);
    return *this;
  }
  constexpr TSet& Exclude(E Item) {
    MBits &= ~Bit(Item);
    return *this;
  }
  constexpr bool Empty() const { return MBits == 0; }
  constexpr TSet operator+(TSet Other) const { return FromBits(MBits | Other.MBits); }
  constexpr TSet operator-(TSet Other) const { return FromBits(MBits & ~Other.MBits); }
  constexpr TSet operator*(TSet Other) const { return FromBits(MBits & Other.MBits); }
  constexpr bool operator==(const TSet& Other) const = default;

private:
  static constexpr std::uint64_t Bit(E Item) {
    return std::uint64_t(1) << static_cast<unsigned>(Item);
  }
  static constexpr TSet FromBits(std::uint64_t Bits) {
    TSet Set;
    Set.MBits = Bits;
    return Set;
  }
  std::uint64_t MBits = 0;
};

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

// A rectangle whose right and bottom edges lie just outside it.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  TPoint TopLeft() const { return {Left, Top}; }
  TPoint BottomRight() const { return {Right, Bottom}; }
  bool Contains(TPoint P) const { return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom; }
  bool operator==(const TRect&) const = default;
};

inline TRect Rect(int Left, int Top, int Right, int Bottom) {
  return {Left, Top, Right, Bottom};
}
inline TRect Bounds(int Left, int Top, int Width, int Height) {
  return {Left, Top, Left + Width, Top + Height};
}

// Number * Numerator / Denominator, rounded half away from zero.
int MulDiv(int Number, int Numerator, int Denominator);

// Root of the layer's classes. Objects have identity: no copies.
class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

class TComponent;

// The work of which every dispatched event is a unit. A service that
// gathers what the handlers change, to finish it together (the registry,
// whose changes reach the settings file in one replacement: Registry.cpp),
// registers itself here. Begin runs as an event starts and gives the mark
// from which Drop takes back what was changed since (the event's handler
// ended by an exception); End runs as the event ends, and the outermost
// one's finishes the work. A nested message loop waits on the user, so
// none spans one: LoopStarts finishes the work before the loop runs, the
// events that the loop dispatches are units of their own, and LoopEnds
// starts the rest of the outer event as a unit of its own.
struct TDispatchWork {
  std::size_t (*Begin)();
  void (*Drop)(std::size_t Mark);
  void (*End)();
  void (*LoopStarts)();
  void (*LoopEnds)();
};
// Registers Work (static), once: the one service whose work the events are.
// A second registration ends the program (REQUIRE).
void SetDispatchWork(const TDispatchWork* Work);

// The scope of one dispatched event, as RaiseEvent, RunAsEvent, a control's
// MainWndProc and a menu item's Click open it: a unit of the dispatch's work
// (TDispatchWork), ended by End; left by an exception, what was changed
// within it since its last nested loop goes (what came before the loop is
// finished already).
//
// It marks Sender, when it is a component, as dispatching one of its own
// events (a click, a change) for the scope's life. A handler may free it, or
// its owner, meanwhile (a click that rebuilds the menu holding the item, a
// button that frees its window): Free then takes it out of its owner, parent
// and links at once, but deletes it only after the event, once no event is
// being dispatched any more, so that the rest of the dispatch never reads a
// freed object.
class TDispatchScope {
public:
  explicit TDispatchScope(TObject* Sender);
  ~TDispatchScope();
  TDispatchScope(const TDispatchScope&) = delete;
  TDispatchScope& operator=(const TDispatchScope&) = delete;

  // Takes back what was changed within the scope so far (its handler
  // failed), before the failure is told.
  void Drop();
  // Ends the unit of work; the outermost finishes it.
  void End();

private:
  TComponent* MComponent;
  const TDispatchWork* MWork;
  std::size_t MMark;
  int MExceptions;
  bool MEnded = false;
};

// Marks a nested message loop that the layer runs (a modal form, a message
// box, a file dialog, handling the waiting messages) for the object's life:
// the work of the event that runs it is finished first (TDispatchWork).
class TNestedLoop {
public:
  TNestedLoop();
  ~TNestedLoop();
  TNestedLoop(const TNestedLoop&) = delete;
  TNestedLoop& operator=(const TNestedLoop&) = delete;

private:
  const TDispatchWork* MWork;
};

template <class TSignature> class TEvent;

// Raises an event of Sender: runs its handler, when one is set, with Args,
// Sender marked as dispatching the while; whether a handler ran. The call
// holds the handler, which may set its own event anew or clear it. A
// component that is being freed raises nothing. A handler may free Sender:
// code that goes on with Sender afterwards asks IsBeingFreed first, and what
// else it keeps across the event it holds in a TFreeGuard. The event is a
// unit of the dispatch's work (TDispatchScope).
template <class TSignature, class... TArgs>
bool RaiseEvent(TObject* Sender, const TEvent<TSignature>& Event, TArgs&&... Args);

// Whether Sender is a component that is being freed, which raises no event.
bool IsSenderBeingFreed(const TObject* Sender);

// An event of a component: the handler that its user sets
//   Button->OnClick = Bind(this, &TMainForm::ButtonClick);
// The component raises it through RaiseEvent alone, which has no way around
// the mark: the event cannot be called as a function.
template <class... A> class TEvent<void(A...)> {
public:
  TEvent() = default;
  TEvent(std::nullptr_t) {}
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, TEvent> && std::is_invocable_v<F&, A...>)
      TEvent(F&& Handler) {
    std::function<void(A...)> Function(std::forward<F>(Handler));
    if (Function)
      MHandler = std::make_shared<const std::function<void(A...)>>(std::move(Function));
  }
  explicit operator bool() const { return MHandler != nullptr; }

private:
  template <class TSignature, class... TArgs>
  friend bool RaiseEvent(TObject* Sender, const TEvent<TSignature>& Event, TArgs&&... Args);
  // Shared with the calls that run it, so that a handler outlives its
  // replacement while it runs.
  std::shared_ptr<const std::function<void(A...)>> MHandler;
};

template <class TSignature, class... TArgs>
bool RaiseEvent(TObject* Sender, const TEvent<TSignature>& Event, TArgs&&... Args) {
  if (!Event.MHandler || IsSenderBeingFreed(Sender))
    return false;
  const auto Handler = Event.MHandler;
  TDispatchScope Dispatching(Sender);
  (*Handler)(std::forward<TArgs>(Args)...);
  Dispatching.End();
  return true;
}

using TNotifyEvent = TEvent<void(TObject* Sender)>;

// Binds a method of Object as an event handler:
//   Button->OnClick = Bind(this, &TMainForm::ButtonClick);
template <class C, class R, class... A>
std::function<R(A...)> Bind(C* Object, R (C::*Method)(A...)) {
  return [Object, Method](A... Args) -> R { return (Object->*Method)(std::forward<A>(Args)...); };
}

enum TOperation { opInsert, opRemove };

enum TComponentStateItem {
  csLoading,
  csDestroying,
  csDesigning,
  csFreeNotification,
  csUpdating,
};
using TComponentState = TSet<TComponentStateItem>;

// What a TFreeGuard holds: a free notification for code rather than for a
// component, which its component sends at the very start of Free, before
// the teardown sends the others.
class TFreeGuardLink {
protected:
  explicit TFreeGuardLink(TComponent* Component) { Watch(Component); }
  TFreeGuardLink(const TFreeGuardLink& Other) : TFreeGuardLink(Other.MComponent) {}
  TFreeGuardLink& operator=(const TFreeGuardLink& Other) {
    Watch(Other.MComponent);
    return *this;
  }
  ~TFreeGuardLink() { Watch(nullptr); }
  // Holds Component from now on (none for null, or for one being freed).
  void Watch(TComponent* Component);
  TComponent* Watched() const { return MComponent; }

private:
  friend class TComponent;
  TComponent* MComponent = nullptr;
};

// A component that code keeps across an event whose handler may free it (the
// page to turn to, across OnChanging; the control that a splitter sizes):
// null from the moment the component is being freed, as Qt's QPointer is
// once its object is deleted, though a component freed within an event is
// deleted only after it.
template <class T> class TFreeGuard : private TFreeGuardLink {
public:
  TFreeGuard() : TFreeGuardLink(nullptr) {}
  explicit TFreeGuard(T* Component) : TFreeGuardLink(Component) {}
  TFreeGuard& operator=(T* Component) {
    Watch(Component);
    return *this;
  }
  T* Get() const { return static_cast<T*>(Watched()); }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Watched() != nullptr; }
};

// The component model: an owner that frees what it owns, a Name unique among
// the owner's components, a Tag, owned components in creation order, the
// loaded notification after a resource has been built, and removal notices.
//
// Components are freed with Free(), never with delete: the whole object is
// still intact while its owned components are removed and freed, so that
// every removal notice reaches intact objects.
class TComponent : public TObject {
  friend class TFreeGuardLink;

public:
  explicit TComponent(TComponent* AOwner);

  // Tears the component down (owned components first, last created first)
  // and frees it. A component that is dispatching one of its own events, or
  // owns one that is, leaves its owner, parent and links at once and is
  // deleted once no event is being dispatched any more.
  void Free();

  TComponent* GetOwner() const { return MOwner; }
  const std::string& GetName() const { return MName; }
  virtual void SetName(const std::string& NewName);
  std::intptr_t GetTag() const { return MTag; }
  void SetTag(std::intptr_t Tag) { MTag = Tag; }
  TComponentState GetComponentState() const { return MComponentState; }
  // True from the start of Free until the object is gone.
  bool IsBeingFreed() const { return MFreeing; }

  int GetComponentCount() const { return static_cast<int>(MComponents.size()); }
  // The owned component at Index in creation order; EListError outside.
  TComponent* GetComponent(int Index) const;
  // Position in the owner's list, -1 without owner.
  int GetComponentIndex() const;
  // The owned component of that name (letter case ignored), or null.
  TComponent* FindComponent(const std::string& Name) const;

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  // AComponent is told (opRemove) when this component goes, and this one
  // when AComponent goes.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // Marks this component and everything it owns as being destroyed.
  void Destroying();
  // Frees every owned component, last created first, each after its removal
  // notice.
  void DestroyComponents();

protected:
  ~TComponent() override;

  // Tears the component down, while the object is whole, before its
  // destructors. An override undoes its class's own links first and calls
  // the inherited one last. From the start of Free the component is being
  // freed (IsBeingFreed): it raises no event, its guards (TFreeGuard) are
  // null, and an override raises none either. Once this has run it is torn
  // down: out of its owner, its parent and every link, its owned components
  // freed, its free notices sent. A component freed within an event stays
  // allocated, torn down, until no event is being dispatched: what reaches it
  // meanwhile (the rest of the code that raised the event, a last event of
  // its widget) finds it whole, and it raises nothing.
  virtual void BeforeDestruction();
  // Called once for every component of a resource after the whole resource
  // has been built; clears csLoading.
  virtual void Loaded();
  // Told about components inserted into or removed from the owner, and about
  // components that this one asked to be notified of.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Refuses a name that is not an identifier, or that another component of
  // this owner already has.
  virtual void ValidateRename(TComponent* AComponent, const std::string& CurName,
                              const std::string& NewName);
  // Builds this component's resource: components created by Build whose owner
  // is loading are loading too; afterwards each receives Loaded, this
  // component first, then the others in creation order.
  void ReadResource(const std::function<void()>& Build);

  bool IsTornDown() const { return MTornDown; }

private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveFreeNotifications();
  void ReleaseGuards();
  void TearDown();

  TComponent* MOwner = nullptr;
  std::string MName;
  std::intptr_t MTag = 0;
  TComponentState MComponentState;
  std::vector<TComponent*> MComponents;
  std::vector<TComponent*> MFreeNotifies;
  std::vector<TFreeGuardLink*> MGuards;
  bool MTornDown = false;
  bool MFreeing = false;
};

// A container of the non-visual components that a program keeps for its
// whole run, built from its resource like a form but never shown. Made by
// TApplication::CreateForm, it is owned by the application and never becomes
// the main form.
class TDataModule : public TComponent {
public:
  explicit TDataModule(TComponent* AOwner) : TComponent(AOwner) {}

protected:
  ~TDataModule() override = default;
};

// The bytes of the program's own resource Name (pictures, animations built
// into the program); false, with Bytes unchanged, when it has none.
bool FindProgramResource(const std::string& Name, std::string& Bytes);

// Frees a component held by a std::unique_ptr.
struct TComponentFree {
  void operator()(TComponent* Component) const {
    if (Component != nullptr)
      Component->Free();
  }
};

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// A sequence of bytes with a position, read and written in blocks.
class TStream : public TObject {
public:
  virtual std::int64_t GetSize() const = 0;
  virtual void SetSize(std::int64_t Size) = 0;
  std::int64_t GetPosition() const { return MPosition; }
  void SetPosition(std::int64_t Value) { Seek(Value, soBeginning); }
  // Moves the position; it stays within 0 .. size. Returns the new position.
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin);
  // Reads up to Count bytes from the position; returns how many were read.
  virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;
  // Writes Count bytes at the position; returns how many were written.
  virtual std::int64_t Write(const void* Buffer, std::int64_t Count) = 0;
  // Exactly Count bytes, else EReadError / EWriteError.
  void ReadBuffer(void* Buffer, std::int64_t Count);
  void WriteBuffer(const void* Buffer, std::int64_t Count);

protected:
  std::int64_t MPosition = 0;
};

// A stream held in memory.
class TMemoryStream : public TStream {
public:
  std::int64_t GetSize() const override { return static_cast<std::int64_t>(MData.size()); }
  void SetSize(std::int64_t Size) override;
  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  void Clear();
  const void* GetMemory() const { return MData.data(); }

private:
  std::vector<unsigned char> MData;
};

// A list of strings, as the items of list and combo boxes hold them. Indexes
// outside the list raise EListError. BeginUpdate and EndUpdate bracket many
// changes, which the control then shows at once.
class TStrings : public TObject {
public:
  virtual int GetCount() const = 0;
  virtual std::string Get(int Index) const = 0;
  virtual void Put(int Index, const std::string& S);
  virtual void Insert(int Index, const std::string& S) = 0;
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  // Appends S; its index.
  int Add(const std::string& S);
  // The index of the first string equal to S without regard to (ASCII)
  // case; -1 when there is none.
  int IndexOf(const std::string& S) const;
  void BeginUpdate();
  void EndUpdate();

protected:
  // Called when the first BeginUpdate starts (true) and the last EndUpdate
  // ends (false).
  virtual void SetUpdateState(bool Updating) {}
  // Raises EListError for an index outside 0 .. Count - 1 (Count included
  // when Insert says so).
  void CheckIndex(int Index, bool Insert = false) const;

private:
  int MUpdateCount = 0;
};

// ASCII case-insensitive comparison, as component names are compared.
bool SameText(const std::string& A, const std::string& B);

// True when Name is a valid component name: a letter or underscore, then
// letters, digits and underscores (ASCII).
bool IsValidIdent(const std::string& Name);

} // namespace ClassLib
