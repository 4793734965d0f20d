// Type tests that keep their answer per dynamic type must answer exactly as dynamic_cast does: the right
// object (bases that sit at an offset included), a null for every type that is not one, and the same once
// more types were asked about than the table keeps.
#include "CoreFixture.h"

#include "engine/core/FastCast.h"

#include <memory>
#include <utility>
#include <vector>

using namespace eng;

namespace {

struct Shape : Component {};
struct Round : Shape {};
struct Ball : Round {};
struct Unrelated : Component {};
/// An interface that is no component: its casts cross the hierarchy.
struct Listener {
    virtual ~Listener() = default;
    int heard = 0;
};
/// A component whose Component part sits after another base, so its pointers differ by an offset.
struct Padding {
    virtual ~Padding() = default;
    double filler[3] = {};
};
struct Offset : Padding, Shape, Listener {};

template <int N> struct Many : Component {};

template <class T> void ExpectAsDynamicCast(Component* c) {
    // Twice: the first answer is learned, the second is the kept one.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(FastCast<T>(c), dynamic_cast<T*>(c)) << typeid(T).name() << " of " << typeid(*c).name();
        const Component* constant = c;
        EXPECT_EQ(FastCast<const T>(constant), dynamic_cast<const T*>(constant));
    }
}

template <int... N> void AskAboutMany(std::integer_sequence<int, N...>) {
    std::vector<std::unique_ptr<Component>> objects;
    (objects.push_back(std::make_unique<Many<N>>()), ...);
    for (auto& o : objects) {
        ExpectAsDynamicCast<Shape>(o.get());
        ExpectAsDynamicCast<Many<7>>(o.get());
    }
}

TEST(FastCastTest, AnswersAsDynamicCastDoes) {
    Shape shape;
    Round round;
    Ball ball;
    Unrelated unrelated;
    Offset offset;
    const std::vector<Component*> all{&shape, &round, &ball, &unrelated, &offset};
    for (Component* c : all) {
        ExpectAsDynamicCast<Shape>(c);
        ExpectAsDynamicCast<Round>(c);
        ExpectAsDynamicCast<Ball>(c);
        ExpectAsDynamicCast<Unrelated>(c);
        ExpectAsDynamicCast<Offset>(c);
        ExpectAsDynamicCast<Listener>(c);
        ExpectAsDynamicCast<Component>(c);
    }
    EXPECT_EQ(FastCast<Shape>(static_cast<Component*>(nullptr)), nullptr);
    // The offset one comes back as the very object, usable through either base.
    Offset* back = FastCast<Offset>(static_cast<Component*>(&offset));
    ASSERT_EQ(back, &offset);
    FastCast<Listener>(static_cast<Component*>(&offset))->heard = 3;
    EXPECT_EQ(offset.heard, 3);
}

TEST(FastCastTest, MoreTypesThanTheTableKeepsStillAnswerRightly) {
    AskAboutMany(std::make_integer_sequence<int, 80>{});
}

class FastCastLookup : public coretest::CoreTest {};

TEST_F(FastCastLookup, GetComponentFindsBasesAndInterfacesOfTheFirstMatch) {
    GameObject* go = GameObject::Create("holder");
    go->AddComponent<Unrelated>();
    auto* ball = go->AddComponent<Ball>();
    auto* offset = go->AddComponent<Offset>();
    EXPECT_EQ(go->GetComponent<Round>(), ball);
    EXPECT_EQ(go->GetComponent<Shape>(), ball);
    EXPECT_EQ(go->GetComponent<Offset>(), offset);
    EXPECT_EQ(go->GetComponent<Listener>(), offset);
    EXPECT_EQ(go->GetComponents<Shape>(), (std::vector<Shape*>{ball, offset}));
    Destroy(go);
}

} // namespace
