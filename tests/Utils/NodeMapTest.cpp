/*
 * Tests Utils::TNodeMap, which gives out nodes with identifiers counted from one, and
 * Utils::TMappedNode, which holds an identifier, a type and named int properties. Looking up or
 * erasing an absent identifier, or reading an absent property, fails an invariant. The
 * FatalStandIn support makes that failure observable to EXPECT_INVARIANT and records the failing
 * function and file for LastFatalCall. Copying and assigning nodes must produce independent
 * property sets.
 */
#include <gtest/gtest.h>

#include "Include/Cpp/Utils/NodeMap.h"
#include "tests/support/FatalStandIn.h"

TEST(NodeMap, IdentifiersCountFromOneAndAreNotReusedUntilClear) {
  Utils::TNodeMap Map;
  EXPECT_EQ(Map.AddMappedNode(10).GetID(), 1);
  EXPECT_EQ(Map.AddMappedNode(20).GetID(), 2);
  EXPECT_EQ(Map.AddMappedNode(30).GetID(), 3);
  Map.EraseMappedNode(2);
  // Erasing node 2 does not free its identifier for reuse: the next node gets 4.
  EXPECT_EQ(Map.AddMappedNode(40).GetID(), 4);
  EXPECT_EQ(Map.GetMappedNode(3).GetType(), 30);
  // Clear drops every node and restarts the count, so the next node gets 1 again.
  Map.Clear();
  const Utils::TMappedNode& Node = Map.AddMappedNode(7);
  EXPECT_EQ(Node.GetID(), 1);
  EXPECT_EQ(Node.GetType(), 7);
}

TEST(NodeMap, MissingNodesAreFatal) {
  Utils::TNodeMap Map;
  Map.AddMappedNode(0);
  Map.AddMappedNode(0);
  Map.EraseMappedNode(1);
  struct TCase {
    std::int32_t ID;
    const char* Message;
  };
  // The cases are an erased identifier (1), one never issued (3) and a negative one, whose message
  // keeps its minus sign.
  for (const TCase Case : {TCase{1, "There is no mapped node with ID='1'."},
                           TCase{3, "There is no mapped node with ID='3'."},
                           TCase{-12, "There is no mapped node with ID='-12'."}}) {
    EXPECT_INVARIANT(Map.GetMappedNode(Case.ID), "it!=MMappedNodes.end()", Case.Message);
    EXPECT_EQ(TestSupport::LastFatalCall().Function, "TNodeMapImpl::GetMappedNode");
    EXPECT_EQ(TestSupport::LastFatalCall().File, "Include/Cpp/Utils/NodeMap");
    // Erasing checks the same invariant as lookup and reports it from its own function.
    EXPECT_INVARIANT(Map.EraseMappedNode(Case.ID), "it!=MMappedNodes.end()", Case.Message);
    EXPECT_EQ(TestSupport::LastFatalCall().Function, "TNodeMapImpl::EraseMappedNode");
  }
  // The failed lookups and erasures left node 2 in place.
  EXPECT_EQ(Map.GetMappedNode(2).GetID(), 2);
}

TEST(NodeMap, IntPropertiesThroughTheStoredNode) {
  Utils::TNodeMap Map;
  Map.AddMappedNode(5).SetIntProperty("Item", 17);
  // GetMappedNode returns a reference to the stored node, so a change made through Node shows in
  // later lookups.
  Utils::TMappedNode& Node = Map.GetMappedNode(1);
  EXPECT_TRUE(Node.HasProperty("Item"));
  EXPECT_EQ(Node.GetIntProperty("Item"), 17);
  Node.SetIntProperty("Item", -3);
  EXPECT_EQ(Map.GetMappedNode(1).GetIntProperty("Item"), -3);

  EXPECT_FALSE(Node.HasProperty("item")) << "names differ by case";
  // "item" becomes a second property beside "Item", with its own value.
  Node.SetIntProperty("item", 1);
  EXPECT_EQ(Node.GetIntProperty("Item"), -3);
  EXPECT_EQ(Node.GetIntProperty("item"), 1);

  EXPECT_FALSE(Node.HasProperty("Kind"));
  // Reading an absent property fails its invariant rather than returning a default value.
  EXPECT_INVARIANT(Node.GetIntProperty("Kind"), "IntIt!=MIntValueMap.end()",
                   "There is no int property with ID='Kind'.");
  EXPECT_EQ(TestSupport::LastFatalCall().Function, "TMappedNodeImpl::GetIntProperty");
  EXPECT_EQ(TestSupport::LastFatalCall().File, "Include/Cpp/Utils/NodeMap");
}

TEST(NodeMap, CopiesAreIndependent) {
  Utils::TMappedNode Original(4, 2);
  Original.SetIntProperty("A", 1);
  Utils::TMappedNode Copy(Original);
  Copy.SetIntProperty("A", 2);
  Copy.SetIntProperty("B", 3);
  EXPECT_EQ(Original.GetIntProperty("A"), 1);
  EXPECT_FALSE(Original.HasProperty("B"));
  EXPECT_EQ(Copy.GetID(), 4);
  EXPECT_EQ(Copy.GetType(), 2);

  Utils::TMappedNode Assigned(9, 9);
  // Assignment copies the identifier and the properties. The changes made to Copy afterwards must
  // not reach Assigned.
  Assigned = Copy;
  Copy.SetIntProperty("A", 5);
  Copy.SetIntProperty("B", 6);
  EXPECT_EQ(Assigned.GetID(), 4);
  EXPECT_EQ(Assigned.GetIntProperty("A"), 2);
  EXPECT_EQ(Assigned.GetIntProperty("B"), 3);
  // A copy of an assigned node is independent too: changing Assigned later leaves Again's value at
  // 3.
  Utils::TMappedNode Again(Assigned);
  Assigned.SetIntProperty("B", 7);
  EXPECT_EQ(Again.GetIntProperty("B"), 3);
}
