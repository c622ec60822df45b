// The stand-in host's read-back side: faces and their triangles, body enumerators,
// titles, names and units, component trees. Calls go through literal positions.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "ComHolders.h"
#include "StandInHostTest.h"

namespace {

using standin::Document;
using standin::DocumentKind;
using standin::PlanarFace;

template <int N, class Obj, class... Args>
HRESULT At(Obj* object, Args... args) {
  return HostOp::Call<N>(object, args...);
}

PlanarFace Quad(std::array<double, 12> corners) { return PlanarFace{4, corners, {0, 0, 1}}; }

// The triangles' normals by the right-hand rule: all along the face's own.
bool KeepsOrientation(const standin::Tessellation& t) {
  for (size_t i = 0; i + 8 < t.size(); i += 9) {
    const double ux = t[i + 3] - t[i], uy = t[i + 4] - t[i + 1], vx = t[i + 6] - t[i], vy = t[i + 7] - t[i + 1];
    if (ux * vy - uy * vx <= 0) return false;
  }
  return true;
}

TEST(Tessellation, QuadsSplitAlongTheDiagonalInside) {
  const standin::Tessellation square = standin::TessellatePlanar(Quad({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
  EXPECT_EQ(square, (standin::Tessellation{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0}));
  // A dart whose corner 1 points inward: the diagonal 0-2 runs outside it.
  const standin::Tessellation dart = standin::TessellatePlanar(Quad({2, 1, 0, 0.5, 0.5, 0, 1, 2, 0, 0, 0, 0}));
  EXPECT_EQ(dart, (standin::Tessellation{0.5, 0.5, 0, 1, 2, 0, 0, 0, 0, 0.5, 0.5, 0, 0, 0, 0, 2, 1, 0}));
  EXPECT_TRUE(KeepsOrientation(square));
  EXPECT_TRUE(KeepsOrientation(dart));
  EXPECT_EQ(standin::TessellatePlanar(PlanarFace{3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1}}).size(), 9u);
}

class HostReadBack : public standin::StandInHostTest {};

// The first-face lookup at position 8 is made before any build step, so the faces read back are
// the ones handed to the temporary body, in the order they were given.
TEST_F(HostReadBack, BuiltBodiesHandOutTheirFacesInOrder) {
  Document& part = host.AddDocument(DocumentKind::Part);
  CountedPtr<HostBody> temp;
  // The part document's interface is asked, at position 31, for a body that the test then fills
  // itself; temp owns the reference that comes back.
  ASSERT_EQ(At<31>(part.PartInterface(), temp.Out()), S_OK);
  const double quad[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, tri[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  const double up[3] = {0, 0, 1}, side[3] = {0, -1, 0};
  // The first face has four corners (a unit square) and normal +z; the second has three corners
  // and normal -y. LONG{4} keeps the count a LONG instead of an int.
  ASSERT_EQ(At<72>(temp.Get(), LONG{4}, quad, up), S_OK);
  ASSERT_EQ(At<72>(temp.Get(), LONG{3}, tri, side), S_OK);
  // Read back without building: the temporary body's faces are those it was given.
  CountedPtr<HostFace> face;
  ASSERT_EQ(At<8>(temp.Get(), face.Out()), S_OK);
  LONG counts[2] = {};
  // This walks the face chain, one step per expected face. For each face the test reads a count
  // and sizes the float buffer at nine per unit, so the count is taken as triangles: the square
  // gives 2 and the three-corner face gives 1. The test then steps to the next face. After the
  // second face the chain must end with a null face.
  for (LONG& count : counts) {
    ASSERT_TRUE(face);
    ASSERT_EQ(At<48>(face.Get(), &count), S_OK);
    std::vector<float> corners(9 * static_cast<size_t>(count));
    ASSERT_EQ(At<46>(face.Get(), LONG{0}, corners.data()), S_OK);
    // Both faces begin at corner (0, 0, 0), so the first float written is 0 for each face.
    EXPECT_EQ(corners[0], 0.0f);
    CountedPtr<HostFace> next;
    ASSERT_EQ(At<18>(face.Get(), next.Out()), S_OK);
    // Assigning next to face releases the old face, and it keeps the walk holding exactly one
    // reference.
    face = next;
  }
  EXPECT_FALSE(face);
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[1], 1);
  // The same face object each time it is reached.
  CountedPtr<HostFace> again1, again2;
  At<8>(temp.Get(), again1.Out());
  At<8>(temp.Get(), again2.Out());
  EXPECT_EQ(again1.Get(), again2.Get());
}

TEST_F(HostReadBack, EnumeratorsFollowTheComContract) {
  Document& part = host.AddDocument(DocumentKind::Part);
  // The three bodies are a solid, a sheet and a solid. Kind 0 at position 141 is expected to list
  // only the two solids, bodies 0 and 2 of the document.
  standin::AddBody(part, {});
  standin::AddBody(part, {}, standin::kSheetBody);
  standin::AddBody(part, {});
  CountedPtr<HostBodyEnumerator> solids;
  ASSERT_EQ(At<141>(part.PartInterface(), LONG{0}, VARIANT_TRUE, solids.Out()), S_OK);
  HostBody* got[3] = {};
  LONG fetched = -1;
  // The COM rule applies here: the fetched-count pointer may be null only when exactly one element
  // is asked for. Asking for two without it gives E_POINTER.
  EXPECT_EQ(At<3>(solids.Get(), LONG{2}, got, static_cast<LONG*>(nullptr)), E_POINTER);
  EXPECT_EQ(At<3>(solids.Get(), LONG{-1}, got, &fetched), E_INVALIDARG);
  // Asking for three yields the two solids, sets fetched to 2 and returns S_FALSE because fewer
  // were returned than were asked for.
  EXPECT_EQ(At<3>(solids.Get(), LONG{3}, got, &fetched), S_FALSE);  // two solids, not three
  EXPECT_EQ(fetched, 2);
  EXPECT_EQ(got[0], part.Bodies()[0]->Interface());
  EXPECT_EQ(got[1], part.Bodies()[2]->Interface());
  // Each body handed out by Next carries a reference that the caller must release, and there is no
  // holder here to do it.
  for (int i = 0; i < 2; ++i) got[i]->Release();
  // Once the enumerator is exhausted, a one-element request with a null count pointer is allowed
  // and reports S_FALSE.
  EXPECT_EQ(At<3>(solids.Get(), LONG{1}, got, static_cast<LONG*>(nullptr)), S_FALSE);

  CountedPtr<HostBodyEnumerator> other;
  // Kind 2 is rejected with E_INVALIDARG, and the out pointer stays null.
  EXPECT_EQ(At<141>(part.PartInterface(), LONG{2}, VARIANT_TRUE, other.Out()), E_INVALIDARG);
  EXPECT_FALSE(other);
  // The log keeps the arguments of each call as text. The first call at position 141 appears as
  // "0,-1,&", where VARIANT_TRUE is written as -1 and the out pointer as &.
  EXPECT_EQ(host.Log().Args("HostPartDocument", 141).front(), "0,-1,&");
}

TEST_F(HostReadBack, TitlesNamesAndUnitsAsANewDocumentHasThem) {
  Document& part1 = host.AddDocument(DocumentKind::Part);
  Document& assembly = host.AddDocument(DocumentKind::Assembly);
  Document& part2 = host.AddDocument(DocumentKind::Part);
  // Default titles are numbered per document kind in order of creation. The second part is Part2
  // even though an assembly was created in between.
  EXPECT_EQ(standin::Title(part1), L"Part1");
  EXPECT_EQ(standin::Title(assembly), L"Assem1");
  EXPECT_EQ(standin::Title(part2), L"Part2");
  // Overriding the read-back title changes what position 90 returns. BstrHolder owns the returned
  // BSTR.
  part2.ReadBack().title = L"Bracket.SLDPRT";
  BstrHolder title;
  ASSERT_EQ(At<90>(part2.DocumentInterface(), title.Out()), S_OK);
  EXPECT_STREQ(title.Text(), L"Bracket.SLDPRT");

  standin::Body& first = standin::AddBody(part1, {});
  standin::Body& second = standin::AddBody(part1, {});
  // Only the second body is renamed. The first keeps the default name Body1.
  second.ReadBack().name = L"Boss";
  EXPECT_EQ(standin::BodyName(first), L"Body1");
  BstrHolder name;
  ASSERT_EQ(At<173>(second.Interface(), name.Out()), S_OK);
  EXPECT_STREQ(name.Text(), L"Boss");

  // The value is preset to 3 so the test can see that the call overwrote it.
  LONG unit = 3;
  ASSERT_EQ(At<13>(part1.DocumentInterface(), &unit), S_OK);
  EXPECT_EQ(unit, 0);  // as created: millimetres
  // The return of the setter is ignored, and the read that follows checks the effect.
  At<14>(part1.DocumentInterface(), LONG{4});
  ASSERT_EQ(At<13>(part1.DocumentInterface(), &unit), S_OK);
  EXPECT_EQ(unit, 4);

  double values[9] = {};
  // With no material values set, the read at position 88 fails with E_FAIL. Nine doubles are then
  // supplied, and the eighth, 0.25, comes back at index 7.
  EXPECT_EQ(At<88>(part1.PartInterface(), values), E_FAIL);
  part1.ReadBack().material = standin::MaterialValues{0.5, 0, 0, 0, 0, 0, 0, 0.25, 0};
  ASSERT_EQ(At<88>(part1.PartInterface(), values), S_OK);
  EXPECT_EQ(values[7], 0.25);
}

TEST_F(HostReadBack, ComponentTrees) {
  Document& part = host.AddDocument(DocumentKind::Part);
  standin::AddBody(part, {});
  Document& assembly = host.AddDocument(DocumentKind::Assembly);
  // The Arm component refers to the part and carries a placement with nine rotation values and the
  // shift (1, 2, 3). Its child has no document.
  standin::Component& arm = standin::Components(assembly).Root().AddChild(&part, L"Arm", standin::Placement(
      {0, -1, 0, 1, 0, 0, 0, 0, 1}, {1, 2, 3}));
  arm.AddChild(nullptr, L"Empty");

  CountedPtr<HostComponentTree> none;
  // A part document answers S_OK but hands back no tree.
  ASSERT_EQ(At<321>(part.DocumentInterface(), none.Out()), S_OK);
  EXPECT_FALSE(none);
  CountedPtr<HostComponentTree> tree;
  ASSERT_EQ(At<321>(assembly.DocumentInterface(), tree.Out()), S_OK);
  CountedPtr<HostComponent> root;
  ASSERT_EQ(At<32>(tree.Get(), root.Out()), S_OK);
  CountedPtr<HostDocument> rootDoc;
  At<31>(root.Get(), rootDoc.Out());
  EXPECT_EQ(rootDoc.Get(), assembly.DocumentInterface());

  LONG count = 0;
  ASSERT_EQ(At<9>(root.Get(), &count), S_OK);
  ASSERT_EQ(count, 1);
  // The children array is filled with references that the caller owns. Attach adopts the reference
  // without adding another, so the holder's release balances it.
  HostComponent* children[1] = {};
  ASSERT_EQ(At<8>(root.Get(), children), S_OK);
  CountedPtr<HostComponent> child = CountedPtr<HostComponent>::Attach(children[0]);
  EXPECT_EQ(child.Get(), arm.Interface());
  double t[16] = {};
  // The nine values given to Placement come back transposed, listed column by column. They are
  // followed by the shift (1, 2, 3), then 1 and three zeros, sixteen values in all.
  ASSERT_EQ(At<11>(child.Get(), t), S_OK);
  // Rotation by columns: x goes to (0, 1, 0), y to (-1, 0, 0); then the shift.
  EXPECT_EQ(std::vector<double>(t, t + 16),
            (std::vector<double>{0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3, 1, 0, 0, 0}));
  double m[9];
  EXPECT_EQ(At<16>(child.Get(), m), E_FAIL);
  CountedPtr<HostBodyEnumerator> bodies, ofRoot;
  ASSERT_EQ(At<119>(child.Get(), LONG{0}, bodies.Out()), S_OK);
  HostBody* body = nullptr;
  // A single fetch with a null count pointer returns the part's only body through the child
  // component.
  EXPECT_EQ(At<3>(bodies.Get(), LONG{1}, &body, static_cast<LONG*>(nullptr)), S_OK);
  EXPECT_EQ(body, part.Bodies()[0]->Interface());
  // The guard keeps a failed fetch, which leaves body null, from crashing the test.
  if (body) body->Release();
  ASSERT_EQ(At<119>(root.Get(), LONG{0}, ofRoot.Out()), S_OK);  // an assembly's own: none
  EXPECT_EQ(At<3>(ofRoot.Get(), LONG{1}, &body, static_cast<LONG*>(nullptr)), S_FALSE);
  // Asking for the components of a part document throws std::logic_error.
  EXPECT_THROW(standin::Components(part), std::logic_error);
}

// What a misbehaving host may do, on request: a face chain that comes back, null
// bodies with S_OK, and out values written as a whole VARIANT.
TEST_F(HostReadBack, HostileFaceChainsAndEnumerators) {
  Document& part = host.AddDocument(DocumentKind::Part);
  // The body is given three faces. With nextAfterLast set to 1, the face after the last one is
  // face 1 again, the second face.
  standin::Body& body = standin::AddBody(part, {{}, {}, {}});
  body.ReadBack().nextAfterLast = 1;
  CountedPtr<HostFace> face, first, second;
  ASSERT_EQ(At<8>(body.Interface(), first.Out()), S_OK);
  ASSERT_EQ(At<18>(first.Get(), second.Out()), S_OK);
  face = second;
  // The test starts at face 1 (second). One step reaches face 2 and the next wraps back to face 1,
  // so face must end equal to second.
  for (int k = 0; k < 2; ++k) {  // face 1 to face 2, and back to face 1
    CountedPtr<HostFace> next;
    ASSERT_EQ(At<18>(face.Get(), next.Out()), S_OK);
    face = next;
  }
  EXPECT_EQ(face.Get(), second.Get());

  // With these settings the enumerator returns the pattern null, null, body, null, and after that
  // only null with S_OK. This models a host that breaks the COM contract.
  part.ReadBack().nullBodies = standin::NullBodies{2, true};
  CountedPtr<HostBodyEnumerator> bodies;
  ASSERT_EQ(At<141>(part.PartInterface(), LONG{0}, VARIANT_TRUE, bodies.Out()), S_OK);
  HostBody* got[4] = {};
  LONG fetched = 0;
  ASSERT_EQ(At<3>(bodies.Get(), LONG{4}, got, &fetched), S_OK);  // null, null, body, null
  EXPECT_EQ(fetched, 4);
  EXPECT_EQ((std::array<bool, 4>{!got[0], !got[1], got[2] == body.Interface(), !got[3]}),
            (std::array<bool, 4>{true, true, true, true}));
  // Only the one real body carries a reference to release. The nulls do not.
  got[2]->Release();
  for (int i = 0; i < 1000; ++i) {  // then null bodies for ever
    // The output is preset to a non-null junk address so that each call can be seen writing null
    // over it. The thousand rounds check that the enumerator never stops.
    HostBody* more = reinterpret_cast<HostBody*>(&fetched);
    ASSERT_EQ(At<3>(bodies.Get(), LONG{1}, &more, static_cast<LONG*>(nullptr)), S_OK);
    ASSERT_EQ(more, nullptr);
  }
}

TEST_F(HostReadBack, UnreadValuesAreALongOrAWholeVariant) {
  Document& assembly = host.AddDocument(DocumentKind::Assembly);
  standin::ChainObject& link = host.AddChainObject();
  // The bytes each call writes into a slot of 32 bytes.
  auto written = [](auto call) {
    std::array<unsigned char, 32> slot;
    slot.fill(0xCC);
    call(slot.data());
    size_t n = slot.size();
    while (n > 0 && slot[n - 1] == 0xCC) --n;
    return std::vector<unsigned char>(slot.begin(), slot.begin() + static_cast<std::ptrdiff_t>(n));
  };
  auto resolve = [&](void* slot) { EXPECT_EQ(At<62>(assembly.AssemblyInterface(), LONG{0}, slot), S_OK); };
  auto mark = [&](void* slot) { EXPECT_EQ(At<9>(link.Interface(), slot), S_OK); };
  const std::vector<unsigned char> longZero(4, 0);
  // A whole VARIANT of type VT_I4 with value 0 is expected. Every byte after the type is zero, and
  // these zero bytes survive the trim, so the full kVariantBytes are compared.
  std::vector<unsigned char> variant(standin::kVariantBytes, 0);
  variant[0] = 3;  // VT_I4
  // By default both calls write a four-byte zero LONG. After the switch to UnreadValue::Variant
  // they write the whole VARIANT instead.
  EXPECT_EQ(written(resolve), longZero);
  EXPECT_EQ(written(mark), longZero);
  assembly.ReadBack().resolveWrites = standin::UnreadValue::Variant;
  link.markWrites = standin::UnreadValue::Variant;
  EXPECT_EQ(written(resolve), variant);
  EXPECT_EQ(written(mark), variant);
}

}  // namespace
