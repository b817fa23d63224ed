/*
 * Tests that Memory::TImplPointer gives a facade value semantics by default: a copy gets its own
 * object, assignment copies the contents into the object already held, and each object is deleted
 * once. They also test that a specialization of Memory::TImplOwnership replaces both copy and
 * release, here so that facades share one counted record. The global Alive count lets each test
 * check that nothing leaked and nothing was deleted twice once a scope ends.
 */
#include "Include/Cpp/Utils/ImplPointer.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

// Each TImpl constructor raises this count and the destructor lowers it, so a leak or a double
// delete leaves it off zero after the facades' scope closes.
int Alive = 0;

struct TImpl {
  std::string Value;
  explicit TImpl(std::string V) : Value(std::move(V)) { ++Alive; }
  TImpl(const TImpl& Other) : Value(Other.Value) { ++Alive; }
  TImpl& operator=(const TImpl&) = default;
  ~TImpl() { --Alive; }
};

// A copyable facade whose special members are all defaulted.
class TFacade {
public:
  explicit TFacade(std::string Value) : MImpl(new TImpl(std::move(Value))) {}
  std::string Get() const { return MImpl->Value; }
  void Set(std::string Value) { MImpl->Value = std::move(Value); }
  // This exposes the held pointer so that tests can compare the identity of objects rather than
  // their contents.
  const TImpl* Address() const { return MImpl.Get(); }

private:
  Memory::TImplPointer<TImpl> MImpl;
};

// An immutable record shared among its facades, counted.
struct TSharedImpl {
  std::string Value;
  int Users = 1;
};

} // namespace

// Copy hands back the same record with Users raised, so copies share it. Release deletes the
// record only when Users falls to zero. The const_casts are needed because Copy receives a const
// reference.
template <> struct Memory::TImplOwnership<TSharedImpl> {
  static TSharedImpl* Copy(const TSharedImpl& Object) {
    ++const_cast<TSharedImpl&>(Object).Users;
    return const_cast<TSharedImpl*>(&Object);
  }
  static void Release(TSharedImpl* Object) noexcept {
    if (--Object->Users == 0)
      delete Object;
  }
};

namespace {

class TSharingFacade {
public:
  // This adopts Impl as given. The record's own Users = 1 stands for this first user, so no Copy
  // runs here.
  explicit TSharingFacade(TSharedImpl* Impl) : MImpl(Impl) {}
  TSharingFacade(const TSharingFacade&) = default;
  const TSharedImpl* Address() const { return MImpl.Get(); }

private:
  Memory::TImplPointer<TSharedImpl> MImpl;
};

} // namespace

TEST(ImplPointer, CopiesDeeplyAssignsContentsAndDeletesOnce) {
  {
    TFacade A("a");
    TFacade B(A);
    EXPECT_NE(A.Address(), B.Address()) << "a copy owns an object of its own";
    B.Set("b");
    EXPECT_EQ(A.Get(), "a");

    const TImpl* const BeforeAssign = A.Address();
    A = B;
    EXPECT_EQ(A.Address(), BeforeAssign) << "assignment keeps the object, copying its contents";
    EXPECT_EQ(A.Get(), "b");
    // This assigns A to itself through a second name. The contents must survive, so the copy must
    // not first destroy what it reads.
    const auto& Same = A; // itself, through a second name as a caller would
    A = Same;
    EXPECT_EQ(A.Get(), "b");
    // Two objects live, A's and B's. Neither the assignment nor the self-assignment created or
    // destroyed one.
    EXPECT_EQ(Alive, 2);
  }
  EXPECT_EQ(Alive, 0);
}

TEST(ImplPointer, ConstAccessGivesAConstObject) {
  using TPointer = Memory::TImplPointer<TImpl>;
  // Through a const pointer both -> and * yield const access, while Get on a non-const pointer
  // yields a mutable one.
  static_assert(
      std::is_same_v<decltype(std::declval<const TPointer&>().operator->()), const TImpl*>);
  static_assert(std::is_same_v<decltype(*std::declval<const TPointer&>()), const TImpl&>);
  static_assert(std::is_same_v<decltype(std::declval<TPointer&>().Get()), TImpl*>);
}

TEST(ImplPointer, ASharedImplementationIsSharedOnCopyAndReleasedByEachUser) {
  auto* Impl = new TSharedImpl{"name"};
  {
    TSharingFacade A(Impl);
    {
      TSharingFacade B(A);
      EXPECT_EQ(B.Address(), A.Address());
      // B's copy went through TImplOwnership::Copy, which raised Users from 1 to 2 and returned
      // the same address.
      EXPECT_EQ(Impl->Users, 2);
    }
    // B's destruction ran Release, which lowered Users to 1 and left the record alive for A.
    EXPECT_EQ(Impl->Users, 1);
  }
  // The last user deleted it; the sanitizers report a leak or a second delete.
}
