/*
 * Exercises the operations and fields that components describe for lookup by name at run time.
 * Kiosk and DeliveryKiosk list theirs in Describe; the tests call operations with text arguments
 * through Registry::Invoke and check the effect through Read, which goes back through the registry
 * rather than the C++ members. Invoke answers with an error text, empty when the call succeeded,
 * so refused calls, unknown names and exceptions are all checked as strings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Registry.h"
#include "tests/engine/EngineTestSupport.h"

namespace engine::testing {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The gap in the numbering lets a read tell the enumerator's value, 3, from its position, 1.
enum class Mode { Dine = 0, Takeaway = 3 };

class Kiosk : public Behaviour {
  KC_TYPE(Kiosk)
  static void Describe(TypeBuilder<Kiosk>& t) {
    // The pointers to private fields compile because Describe is itself a member of Kiosk. Invoke
    // and FindField look entries up by these strings, so renaming one means changing the tests
    // that use it.
    t.Op("Order", &Kiosk::Order)
        .Op("Total", &Kiosk::Total)
        .Op("Fail", &Kiosk::Fail)
        .Op("FailOddly", &Kiosk::FailOddly)
        .Field("dish", &Kiosk::dish_)
        .Field("count", &Kiosk::count_)
        .Field("tip", &Kiosk::tip_)
        .Field("takeaway", &Kiosk::takeaway_)
        .Field("mode", &Kiosk::mode_)
        .Field("courier", &Kiosk::courier_)
        .Getter("summary",
                [](const Kiosk& k) { return k.dish_ + " x" + std::to_string(k.count_); });
  }
  // Takes four different parameter types and stores each argument in a field of its own, so one
  // call shows whether every argument was parsed and passed in the right place.
  void Order(const std::string& dish, int count, float tip, bool takeaway) {
    dish_ = dish;
    count_ = count;
    tip_ = tip;
    takeaway_ = takeaway;
    mode_ = takeaway ? Mode::Takeaway : Mode::Dine;
  }
  int Total() { return count_ * 10; }
  void Fail() { throw std::runtime_error("till is closed"); }
  // An int is not derived from std::exception, so a handler for that type alone would let this one
  // through.
  void FailOddly() { throw 42; }
  void SetCourier(GameObject* c) { courier_ = c; }

 private:
  std::string dish_ = "none";
  int count_ = 0;
  float tip_ = 0;
  bool takeaway_ = false;
  Mode mode_ = Mode::Dine;
  Ref<GameObject> courier_;
};

class DeliveryKiosk : public Kiosk {
  KC_TYPE(DeliveryKiosk)
  static void Describe(TypeBuilder<DeliveryKiosk>& t) {
    // Inherit brings Kiosk's entries into this type's list, which is what lets Order and dish be
    // found on a DeliveryKiosk.
    t.Inherit<Kiosk>().Op("Dispatch", &DeliveryKiosk::Dispatch).Field("sent", &DeliveryKiosk::sent);
  }
  void Dispatch() { ++sent; }
  int sent = 0;
};

class Plain : public Behaviour {
  KC_TYPE(Plain)
};

// An unregistered type or an unknown field gives a default Value instead of a failure.
Value Read(const Component& c, std::string_view field) {
  // Looks up by the name the object reports, not by the static type Component, so a DeliveryKiosk
  // passed here also finds "sent".
  const TypeInfo* type = Registry::Find(c.TypeName());
  if (!type) return {};
  const FieldInfo* f = type->FindField(field);
  return f ? f->read(c) : Value{};
}

class RegistryTest : public EngineTest {
 protected:
  // Runs after the EngineTest base is constructed but before SetUp, so Make has to work by then.
  // Each test gets a new fixture and so a Kiosk with its default fields.
  Kiosk* kiosk = Make("Kiosk")->AddComponent<Kiosk>();
};

TEST_F(RegistryTest, OperationsParseTheirArgumentsAndRun) {
  struct Case {
    std::vector<std::string> args;
    std::string dish;
    int64_t count;
    double tip;
    bool takeaway;
  };
  // The counts include both ends of the 32-bit range, and the bools use both the word and the
  // digit form. The tips are exact in binary, so the float field equals the expected double after
  // widening.
  const Case cases[] = {
      {{"Soup", "2", "1.5", "true"}, "Soup", 2, 1.5, true},
      {{"Hot Pot", "-3", "0", "0"}, "Hot Pot", -3, 0.0, false},
      {{"", "2147483647", "-2.25", "false"}, "", 2147483647, -2.25, false},
      {{"Rice", "-2147483648", "1e3", "1"}, "Rice", -2147483648LL, 1000.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dish);
    EXPECT_THAT(Registry::Invoke(*kiosk, "Order", c.args), IsEmpty());
    EXPECT_EQ(Read(*kiosk, "dish"), Value(c.dish));
    EXPECT_EQ(Read(*kiosk, "count"), Value(c.count));
    EXPECT_EQ(Read(*kiosk, "tip"), Value(c.tip));
    EXPECT_EQ(Read(*kiosk, "takeaway"), Value(c.takeaway));
    // An enum reads as its number in an int64_t: 3 for Takeaway, 0 for Dine.
    EXPECT_EQ(Read(*kiosk, "mode"), Value(int64_t{c.takeaway ? 3 : 0}));
  }
  // Sets count to 4, so Total returns 4 * 10 = 40 and the summary getter builds "Tea x4".
  Registry::Invoke(*kiosk, "Order", {"Tea", "4", "0", "false"});
  Value total;
  EXPECT_THAT(Registry::Invoke(*kiosk, "Total", {}, &total), IsEmpty());
  EXPECT_EQ(total, Value(int64_t{40}));
  EXPECT_EQ(Read(*kiosk, "summary"), Value(std::string("Tea x4")));
}

TEST_F(RegistryTest, BadArgumentsAreRefusedWithAMessageNamingThem) {
  struct Case {
    std::string op;
    std::vector<std::string> args;
    std::vector<std::string> mentions;
  };
  // Arguments are numbered from 1 in the messages. 99999999999 is a whole number but exceeds
  // 2147483647, so its message speaks of the range; 1e999 is beyond what a double can hold.
  const Case cases[] = {
      {"Order", {"Soup", "two", "1", "true"}, {"Kiosk.Order", "argument 2", "\"two\"", "integer"}},
      {"Order", {"Soup", "", "1", "true"}, {"argument 2", "integer"}},
      {"Order", {"Soup", "2.5", "1", "true"}, {"argument 2", "\"2.5\""}},
      {"Order", {"Soup", "99999999999", "1", "true"}, {"argument 2", "32-bit"}},
      {"Order", {"Soup", "2", "lots", "true"}, {"argument 3", "\"lots\"", "number"}},
      {"Order", {"Soup", "2", "nan", "true"}, {"argument 3", "number"}},
      {"Order", {"Soup", "2", "1e999", "true"}, {"argument 3", "number"}},
      {"Order", {"Soup", "2", "1,5", "true"}, {"argument 3", "\"1,5\""}},
      {"Order", {"Soup", "2", "1", "maybe"}, {"argument 4", "\"maybe\"", "bool"}},
      {"Order", {"Soup", "2"}, {"Kiosk.Order", "takes 4", "got 2"}},
      {"Total", {"1"}, {"Kiosk.Total", "takes 0", "got 1"}},
      {"Refund", {}, {"Kiosk", "Refund"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op + " " + ::testing::PrintToString(c.args));
    std::string error = Registry::Invoke(*kiosk, c.op, c.args);
    ASSERT_FALSE(error.empty());
    for (const std::string& m : c.mentions) EXPECT_THAT(error, HasSubstr(m));
    // Order would have overwritten the default dish, even in the rows where only a later argument
    // is bad.
    EXPECT_EQ(Read(*kiosk, "dish"), Value(std::string("none"))) << "nothing ran";
  }
}

TEST_F(RegistryTest, OperationThatThrowsReportsTheFailureAndDoesNotThrow) {
  std::string error;
  EXPECT_NO_THROW(error = Registry::Invoke(*kiosk, "Fail", {}));
  EXPECT_THAT(error, AllOf(HasSubstr("Kiosk.Fail"), HasSubstr("till is closed")));
  EXPECT_NO_THROW(error = Registry::Invoke(*kiosk, "FailOddly", {}));
  // An int carries no message, so only the operation's name can be expected.
  EXPECT_THAT(error, HasSubstr("Kiosk.FailOddly"));
}

TEST_F(RegistryTest, TypeWithoutOperationsIsNamedInTheError) {
  Plain* plain = Make("Plain")->AddComponent<Plain>();
  EXPECT_THAT(Registry::Invoke(*plain, "Anything", {}), HasSubstr("Plain"));
  EXPECT_EQ(Registry::Find("Plain"), nullptr);
}

TEST_F(RegistryTest, ReferenceFieldsReadAsTheObjectOrNull) {
  GameObject* courier = Make("Courier");
  EXPECT_EQ(Read(*kiosk, "courier"), Value(static_cast<Object*>(nullptr)));
  kiosk->SetCourier(courier);
  EXPECT_EQ(Read(*kiosk, "courier"), Value(static_cast<Object*>(courier)));
  engine().Destroy(courier);
  // Destroy takes effect at the end of a frame, so the reference reads null only after one has
  // run.
  Frames(1);
  EXPECT_EQ(Read(*kiosk, "courier"), Value(static_cast<Object*>(nullptr)));
  EXPECT_EQ(ValueToString(Read(*kiosk, "courier")), "null");
}

TEST_F(RegistryTest, DerivedTypeListsItsBaseOperationsAndFields) {
  auto* delivery = Make("Delivery")->AddComponent<DeliveryKiosk>();
  EXPECT_THAT(Registry::Invoke(*delivery, "Order", {"Pizza", "1", "0", "true"}), IsEmpty());
  EXPECT_THAT(Registry::Invoke(*delivery, "Dispatch", {}), IsEmpty());
  EXPECT_EQ(Read(*delivery, "dish"), Value(std::string("Pizza")));
  EXPECT_EQ(Read(*delivery, "sent"), Value(int64_t{1}));

  // Called through the base type's list, as a binding made for the base does.
  const TypeInfo* base = Registry::Find("Kiosk");
  ASSERT_NE(base, nullptr);
  EXPECT_TRUE(base->isInstance(*delivery));
  EXPECT_THAT(Registry::Invoke(*delivery, *base, "Order", {"Noodles", "2", "0", "false"}),
              IsEmpty());
  EXPECT_EQ(Read(*delivery, "dish"), Value(std::string("Noodles")));
  // The object does have Dispatch, but the list passed in decides what can be called, and Kiosk's
  // list lacks it.
  EXPECT_THAT(Registry::Invoke(*delivery, *base, "Dispatch", {}), HasSubstr("Dispatch"));
}

}  // namespace
}  // namespace engine::testing
