// The harness of the service-interface tests: each service's test keeps its
// own table of operations (parameters, namespaces, flags, result classes) and
// of envelope payloads; calling an operation against the local WCF-shaped
// peer, building its arguments, reading the request back element by element,
// reading the answer's envelope and checking the registration are written
// once here, with the checks that several services make alike (uploads of
// any bytes, enumerations as value names).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "testkit/WcfSoapPeer.h"
#include "tms/Registrations.h"
#include "tms/soap/InterfaceTable.h"
#include "tms/soap/SoapClient.h"
#include "tms/soap/SoapXml.h"

namespace nf::tms::test {

using Result = std::unique_ptr<soap::TRemotable>;

enum class ParamKind { Int, Text, Bool, Dec, Date, Enum, Obj, Arr, Stream };

// The services whose numbers and decimals are never registered.
struct NumbersUnregistered {
  static bool Registered(ParamKind k, uint8_t) { return k != ParamKind::Int && k != ParamKind::Dec; }
};

// The load service: classes, arrays, the enumeration and texts are
// registered; numbers and Booleans only when nillable.
struct ScalarsRegisteredWhenNillable {
  static bool Registered(ParamKind k, uint8_t flags) {
    return k == ParamKind::Obj || k == ParamKind::Arr || k == ParamKind::Enum || k == ParamKind::Text || flags;
  }
};

// One parameter as the service's table gives it.
template <class Rule>
struct Param {
  using Kind = ParamKind;
  using enum ParamKind;
  const char* name;
  Kind kind;
  const char* ns;  // a data-contract name, "@arrays", "@message", or "" for the interface's namespace
  uint8_t flags;
  const char* items;
  bool Registered() const { return Rule::Registered(kind, flags); }
  std::string Namespace() const {
    if (!*ns) return soap::kWcfServiceNs;
    if (std::string_view(ns) == "@arrays") return soap::kWcfArraysNs;
    if (std::string_view(ns) == "@message") return soap::kWcfMessageNs;
    return soap::DataContractNs(ns);
  }
};

// What a call sent in one parameter.
struct Sent {
  std::string text;                // the value's text, or the field's
  std::vector<std::string> path;   // the elements down to an object's field that was set
  std::string fieldNs;             // that field's namespace ("": the parameter's)
  std::vector<std::string> items;  // the texts of an array of texts or numbers
  std::vector<std::string> pathNs; // where the path crosses namespaces: each element's ("": fieldNs)
};

// How one service's arguments are made up, so that each request reads as its
// own.
struct ArgStyle {
  const char* text;        // a text argument: this, the slot and the position, then textTail
  const char* textTail;
  const char* fieldTail;   // after an object's text field
  bool longMembers;        // 64-bit members are filled too
  bool fieldsInClassNs;    // an object's field is checked in its class's namespace, not the parameter's
  const char* streamRoot;  // the element a stream's bytes hold
  const char* keyTail;     // after the first key of an array of texts
};

// The arguments of one call: a value in each parameter, or (empty) every
// text, object and array left empty. The caller keeps them for the call.
// A service's own kinds (its enumerations, dates and Booleans) are added by
// its test, from the forms below where they fit.
class CallArgs {
public:
  CallArgs(int slot, bool empty, const ArgStyle& style) : slot_(slot), empty_(empty), style_(style) {}

  int32_t Int(int i) {
    const int32_t v = empty_ ? 0 : slot_ * 100 + i + 1;
    sent_[i].text = std::to_string(v);
    return v;
  }
  const std::string& Text(int i) {
    texts_.push_back(empty_ ? ""
                            : style_.text + std::to_string(slot_) + "/" + std::to_string(i) + style_.textTail);
    sent_[i].text = texts_.back();
    return texts_.back();
  }
  const std::unique_ptr<soap::TXSDecimal>& Dec(int i) {
    decimals_.push_back(empty_ ? nullptr
                               : std::make_unique<soap::TXSDecimal>(std::to_string(slot_) + "." +
                                                                    std::to_string(i) + "5"));
    if (decimals_.back()) sent_[i].text = decimals_.back()->NativeToXS();
    return decimals_.back();
  }
  // B: the service's own byte-stream type.
  template <class B>
  const B& Stream(int i) {
    auto v = std::make_shared<B>();
    if (!empty_) {
      const std::string bytes =
          std::string("<") + style_.streamRoot + ">" + std::to_string(slot_) + "</" + style_.streamRoot + ">";
      v->assign(bytes.begin(), bytes.end());
    }
    sent_[i].text = soap::EncodeBase64(v->data(), v->size());
    arrays_.push_back(v);
    return *v;
  }
  template <class C>
  const C* Obj(int i) {
    if (empty_) return nullptr;
    auto o = std::make_unique<C>();
    sent_[i] = Fill(*o, i);
    return Keep(std::move(o));
  }
  template <class V>
  const V& Arr(int i) {
    auto v = std::make_shared<V>();
    if (!empty_) {
      using T = typename V::value_type;
      if constexpr (std::is_same_v<T, std::string>) {
        v->push_back("3526" + std::to_string(slot_) + style_.keyTail);
        v->push_back("chave ç " + std::to_string(i));
        sent_[i].items = {(*v)[0], (*v)[1]};
      } else if constexpr (std::is_same_v<T, int32_t>) {
        v->push_back(7);
        v->push_back(slot_);
        sent_[i].items = {"7", std::to_string(slot_)};
      } else {
        auto o = std::make_unique<typename T::element_type>();
        sent_[i] = Fill(*o, i);
        v->push_back(std::move(o));
      }
    }
    arrays_.push_back(v);
    return *v;
  }
  const Sent& At(int i) { return sent_[i]; }

protected:
  // An enumeration has no nil: an "empty" call sends its first value, a call
  // with values one of the others, by slot. names: the values' names in
  // order.
  template <class E, size_t N>
  E EnumOf(int i, const char* const (&names)[N]) {
    const int v = empty_ ? 0 : 1 + slot_ % static_cast<int>(N - 1);
    sent_[i].text = names[v];
    return static_cast<E>(v);
  }
  const std::unique_ptr<soap::TXSDateTime>& DateOf(int i, const char* when) {
    dates_.push_back(empty_ ? nullptr : std::make_unique<soap::TXSDateTime>(when));
    if (dates_.back()) sent_[i].text = dates_.back()->NativeToXS();
    return dates_.back();
  }
  // Sets the first text or number member of o.
  Sent Fill(soap::TRemotable& o, int i) const {
    using soap::Kind;
    const soap::XSTypeEntry* e = soap::RemClassRegistry().FindClass(o.ClassType());
    for (const soap::PropInfo& p : o.ClassType().props) {
      const Kind k = p.type->kind;
      if (k != Kind::Text && k != Kind::Int32 && k != Kind::Decimal && !(style_.longMembers && k == Kind::Int64))
        continue;
      const std::string v = k == Kind::Text
                                ? "campo " + std::to_string(slot_) + "." + std::to_string(i) + style_.fieldTail
                                : std::to_string(slot_ * 10 + i + 1);
      p.type->fromText(p.field(o), v);
      if (p.specified) *p.specified(o) = true;
      return {v, {p.name}, style_.fieldsInClassNs && e ? e->ns : "", {}, {}};
    }
    ADD_FAILURE() << o.ClassType().name << " has no text or number member";
    return {};
  }
  template <class C>
  const C* Keep(std::unique_ptr<C> o) {
    const C* p = o.get();
    objects_.push_back(std::move(o));
    return p;
  }

  int slot_;
  bool empty_;
  const ArgStyle& style_;
  std::map<int, Sent> sent_;

private:
  std::deque<std::string> texts_;
  std::deque<std::unique_ptr<soap::TXSDecimal>> decimals_;
  std::deque<std::unique_ptr<soap::TXSDateTime>> dates_;
  std::vector<std::unique_ptr<soap::TRemotable>> objects_;
  std::vector<std::shared_ptr<void>> arrays_;
};

// One operation of a service's table.
template <class Client, class Args, class P>
struct ServiceRow {
  using ClientType = Client;
  using ArgsType = Args;
  int slot;
  const char* op;
  const char* result;
  std::vector<P> params;
  std::function<Result(Client&, Args&)> call;
};

// The answer's content: every envelope member, the code telling the slot.
inline std::string EnvelopeReply(int slot, const std::string& objeto) {
  return "<a:CodigoMensagem>" + std::to_string(200 + slot) +
         "</a:CodigoMensagem><a:DataRetorno>20/12/2026 05:30:00</a:DataRetorno><a:Mensagem i:nil=\"true\"/>" +
         objeto + "<a:Status>true</a:Status>";
}

inline std::string In(const char* contract) { return " xmlns:b=\"" + soap::DataContractNs(contract) + "\""; }

inline std::string TextOfMember(const soap::TRemotable& o, const char* name) {
  const soap::PropInfo* p = o.ClassType().Find(name);
  if (!p) return std::string("<no member ") + name + ">";
  return p->type->toText(p->Field(o));
}

template <class Payload>
const Payload& PayloadOf(const std::vector<Payload>& payloads, const std::string& envelope) {
  for (const auto& p : payloads)
    if (envelope == p.envelope) return p;
  throw std::logic_error("no payload for " + envelope);
}

// The payload an envelope class's answer carries, and what must be read.
struct PagedPayload {
  const char* envelope;
  std::string objeto;       // the Objeto element
  const char* objetoClass;  // "" for a simple value or a list
  const char* field;        // a member of the payload ("" for a simple value, a list or a page)
  const char* value;        // its text
  const char* itemClass;    // a page or a list: the class of its one item ("" for numbers)
  const char* itemField;
  const char* itemValue;
};

// A page holding one item of the items' namespace.
inline std::string Page(const std::string& itemsNs, const std::string& item, const char* total) {
  return "<a:Objeto><a:Itens xmlns:b=\"" + itemsNs + "\">" + item + "</a:Itens><a:NumeroTotalDeRegistro>" + total +
         "</a:NumeroTotalDeRegistro></a:Objeto>";
}

// The one item of a list: its class and one field, or its text.
inline void CheckOneItem(const soap::PropInfo& list, const void* field, const PagedPayload& want) {
  ASSERT_EQ(list.type->size(field), 1u);
  const soap::TypeDesc& item = list.type->item();
  if (!*want.itemClass) {
    EXPECT_EQ(item.toText(list.type->at(field, 0)), want.itemValue);
    return;
  }
  const soap::TRemotable* o = item.object(list.type->at(field, 0));
  ASSERT_NE(o, nullptr);
  EXPECT_STREQ(o->ClassType().name, want.itemClass);
  EXPECT_EQ(TextOfMember(*o, want.itemField), want.itemValue);
}

// The envelope read: its class, Status, CodigoMensagem, and its payload's
// class and one field (a page: its total and its one item; a list: its one
// item).
inline void CheckPagedEnvelope(const char* envelope, int slot, const soap::TRemotable* r, const PagedPayload& want) {
  using soap::Kind;
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->ClassType().name, envelope);
  EXPECT_EQ(TextOfMember(*r, "Status"), "true");
  EXPECT_EQ(TextOfMember(*r, "CodigoMensagem"), std::to_string(200 + slot));
  const soap::PropInfo* objeto = r->ClassType().Find("Objeto");
  ASSERT_NE(objeto, nullptr);
  if (objeto->type->kind == Kind::Array) return CheckOneItem(*objeto, objeto->Field(*r), want);
  if (objeto->type->kind != Kind::Class) {
    EXPECT_EQ(objeto->type->toText(objeto->Field(*r)), want.value);
    return;
  }
  const soap::TRemotable* payload = objeto->type->object(objeto->Field(*r));
  ASSERT_NE(payload, nullptr);
  EXPECT_STREQ(payload->ClassType().name, want.objetoClass);
  EXPECT_EQ(TextOfMember(*payload, want.field), want.value);
  if (std::string_view(want.objetoClass).rfind("PaginacaoOf", 0) != 0) return;
  const soap::PropInfo* itens = payload->ClassType().Find("Itens");
  ASSERT_NE(itens, nullptr);
  CheckOneItem(*itens, itens->Field(*payload), want);
}

// One parameter's element as a call with values sent it.
template <class P>
void CheckValue(const P& p, const testkit::SoapElement& e, const Sent& sent) {
  SCOPED_TRACE(p.name);
  EXPECT_EQ(e.Name, p.name);
  EXPECT_EQ(e.Namespace, p.Namespace());
  EXPECT_FALSE(e.Nil);
  const std::string fieldNs = sent.fieldNs.empty() ? p.Namespace() : sent.fieldNs;
  // Down to the field that was set (required ones are written too).
  auto down = [&](const testkit::SoapElement& from) {
    const testkit::SoapElement* at = &from;
    for (size_t k = 0; k < sent.path.size(); ++k) {
      const std::string& name = sent.path[k];
      at = at->Child(name);
      if (!at) {
        ADD_FAILURE() << "no element " << name;
        return;
      }
      EXPECT_EQ(at->Namespace, k < sent.pathNs.size() && !sent.pathNs[k].empty() ? sent.pathNs[k] : fieldNs)
          << name;
    }
    EXPECT_EQ(at->Text, sent.text);
  };
  switch (p.kind) {
    case ParamKind::Obj:
      ASSERT_FALSE(sent.path.empty());
      down(e);
      break;
    case ParamKind::Arr: {
      if (!sent.items.empty()) {
        ASSERT_EQ(e.Children.size(), sent.items.size());
        for (size_t i = 0; i < sent.items.size(); ++i) {
          EXPECT_EQ(e.Children[i].Name, p.items);
          EXPECT_EQ(e.Children[i].Namespace, p.Namespace());
          EXPECT_EQ(e.Children[i].Text, sent.items[i]);
        }
        break;
      }
      ASSERT_EQ(e.Children.size(), 1u);
      const testkit::SoapElement& item = e.Children[0];
      EXPECT_EQ(item.Name, p.items);
      EXPECT_EQ(item.Namespace, p.Namespace());
      ASSERT_FALSE(sent.path.empty());
      down(item);
      break;
    }
    default:
      EXPECT_TRUE(e.Children.empty());
      EXPECT_EQ(e.Text, sent.text);
  }
}

// The answers of a service whose envelopes are read from a PagedPayload table.
template <class Row, const std::vector<PagedPayload>& (*payloads)()>
struct PagedEnvelopes {
  static std::string Reply(const Row& row) {
    return EnvelopeReply(row.slot, PayloadOf(payloads(), row.result).objeto);
  }
  static void CheckEnvelope(const Row& row, const soap::TRemotable* r) {
    CheckPagedEnvelope(row.result, row.slot, r, PayloadOf(payloads(), row.result));
  }
};

// A service as ServiceCallTest takes it: its rows (their client and
// arguments), the client's getter, the interface's name, its operations, and
// how its answers are written and read (Envelopes: Reply(row),
// CheckEnvelope(row, r)).
template <class Row,
          std::unique_ptr<typename Row::ClientType> (*get)(const std::string&, std::shared_ptr<soap::HttpTransport>),
          const char* name, const std::vector<Row>& (*operations)(), class Envelopes>
struct ServiceOf : Envelopes {
  using Client = typename Row::ClientType;
  using RowType = Row;
  using ArgsType = typename Row::ArgsType;
  static constexpr const char* kInterface = name;
  static const std::vector<Row>& Operations() { return operations(); }
  static std::unique_ptr<Client> Get(const std::string& url) { return get(url, nullptr); }
};

// A document an upload carries: its root element, the one within it, and
// the repeated part and least size of the large one.
struct UploadDocument {
  const char* root;
  const char* inner;
  const char* repeated;
  size_t bigSize;
};

// A service's interface against the local peer. Service gives: Client,
// RowType, ArgsType, kInterface, Operations(), Get(url), Reply(row),
// CheckEnvelope(row, r) (ServiceOf gathers them).
template <class Service>
class ServiceCallTest : public ::testing::Test {
protected:
  using Row = typename Service::RowType;

  void SetUp() override {
    RegisterSoapClients();
    for (const Row& row : Service::Operations()) peer.Serve(Action(row.op), row.op);
  }
  static std::string Action(const std::string& op) {
    return std::string(soap::kWcfServiceNs) + Service::kInterface + "/" + op;
  }
  testkit::SoapRequest CallOnce(const Row& row, bool empty, Result& result) {
    typename Service::ArgsType args(row.slot, empty);
    const size_t before = peer.Calls();
    result = row.call(*client, args);
    EXPECT_EQ(peer.Calls(), before + 1);
    sent.clear();
    for (size_t i = 0; i < row.params.size(); ++i) sent.push_back(args.At(static_cast<int>(i)));
    return peer.Last();
  }
  static std::string Reply(const Row& row) { return Service::Reply(row); }
  static const Row& RowOf(const std::string& op) {
    for (const Row& row : Service::Operations())
      if (op == row.op) return row;
    throw std::logic_error("no operation " + op);
  }

  // The call with a value in each parameter: the request element by element,
  // the envelope read, and the registration the request was written from.
  void CheckCallWithValues(const Row& row, Result& r) {
    using namespace soap;
    peer.ReplyResult(row.op, Service::Reply(row));
    const testkit::SoapRequest q = CallOnce(row, false, r);
    EXPECT_EQ(q.SoapAction, "\"" + Action(row.op) + "\"");
    EXPECT_EQ(q.ContentType, "text/xml; charset=utf-8");
    EXPECT_EQ(q.Status, 200);
    EXPECT_EQ(q.Operation, row.op);
    EXPECT_EQ(q.OperationNamespace, kWcfServiceNs);
    ASSERT_EQ(q.Element.Children.size(), row.params.size());
    for (size_t i = 0; i < row.params.size(); ++i) CheckValue(row.params[i], q.Element.Children[i], sent[i]);
    Service::CheckEnvelope(row, r.get());

    const InterfaceEntry& entry = InvRegistry().Get(Service::kInterface);
    const MethodEntry& m = entry.Method(row.op);
    EXPECT_EQ(entry.methods[row.slot].decl->name, row.op);
    ASSERT_EQ(m.params.size(), row.params.size());
    for (size_t i = 0; i < row.params.size(); ++i) {
      const auto& p = row.params[i];
      SCOPED_TRACE(p.name);
      EXPECT_EQ(m.params[i].name, p.name);
      EXPECT_EQ(m.params[i].registered, p.Registered());
      EXPECT_EQ(m.params[i].flags, p.flags);
      EXPECT_EQ(m.params[i].ns, p.Registered() ? p.Namespace() : "");
      EXPECT_EQ(m.params[i].arrayItemName, p.items);
    }
    EXPECT_EQ(m.returnName, std::string(row.op) + "Result");
    EXPECT_EQ(m.resultFlags, efOptional | efNillable);
    EXPECT_EQ(m.result.ns, DataContractNs("VUD.WebService"));
    EXPECT_EQ(m.result.flags, efNillable);
  }

  // The call with every text, date, object, array and decimal left empty:
  // nil where nillable, left out where not (only decimals and dates may be),
  // every other value as sent.
  void CheckCallWithEmpties(const Row& row, Result& r) {
    peer.ReplyResult(row.op, Service::Reply(row));
    const testkit::SoapRequest q = CallOnce(row, true, r);
    size_t next = 0;
    for (size_t i = 0; i < row.params.size(); ++i) {
      const auto& p = row.params[i];
      SCOPED_TRACE(p.name);
      const bool none = p.kind == ParamKind::Text || p.kind == ParamKind::Date || p.kind == ParamKind::Obj ||
                        p.kind == ParamKind::Arr || p.kind == ParamKind::Dec;
      if (none && !(p.flags & soap::efNillable)) {
        // A decimal or date that must not be nil and holds nothing is left out.
        ASSERT_TRUE(p.kind == ParamKind::Dec || p.kind == ParamKind::Date);
        if (next < q.Element.Children.size()) {
          EXPECT_NE(q.Element.Children[next].Name, p.name);
        }
        continue;
      }
      ASSERT_LT(next, q.Element.Children.size());
      const testkit::SoapElement& e = q.Element.Children[next++];
      EXPECT_EQ(e.Name, p.name);
      EXPECT_EQ(e.Namespace, p.Namespace());
      EXPECT_EQ(e.Nil, none);
      if (none) {
        EXPECT_TRUE(e.Children.empty());
        EXPECT_EQ(e.Text, "");
      } else {
        EXPECT_EQ(e.Text, sent[i].text);
      }
    }
    EXPECT_EQ(next, q.Element.Children.size());
    Service::CheckEnvelope(row, r.get());
  }

  // Every operation, in its slot, called with values; then after(row, r),
  // if given, on each.
  void CheckEveryOperationWithValues(size_t count, const std::function<void(const Row&, Result&)>& after = {}) {
    const std::vector<Row>& rows = Service::Operations();
    ASSERT_EQ(rows.size(), count);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::to_string(row.slot) + " " + row.op);
      ASSERT_EQ(row.slot, &row - rows.data());
      Result r;
      CheckCallWithValues(row, r);
      if (after) after(row, r);
    }
  }
  // Each with values, then with a nil result, which leaves the caller
  // without an envelope.
  void CheckEveryOperationWithValuesThenNil(size_t count) {
    CheckEveryOperationWithValues(count, [&](const Row& row, Result& r) {
      peer.ReplyNil(row.op);
      EXPECT_EQ(CallOnce(row, false, r).Operation, row.op);
      EXPECT_EQ(r, nullptr);
    });
  }
  void CheckEveryOperationWithEmpties() {
    for (const Row& row : Service::Operations()) {
      SCOPED_TRACE(std::to_string(row.slot) + " " + row.op);
      Result r;
      CheckCallWithEmpties(row, r);
    }
  }

  // An enumeration parameter, sent by send(v) in row's operation for each
  // value v: in ns as its value name (names[v]), never nil, and written with
  // the prefix of its own namespace rather than the operation's.
  template <size_t N>
  void CheckEnumTravelsAsItsValueName(const Row& row, const char* param, const std::string& ns,
                                      const char* const (&names)[N], const std::function<Result(int)>& send) {
    for (int v = 0; v < static_cast<int>(N); ++v) {
      SCOPED_TRACE(names[v]);
      peer.ReplyResult(row.op, Service::Reply(row));
      ASSERT_NE(send(v), nullptr);
      const testkit::SoapRequest q = peer.Last();
      const testkit::SoapElement* e = q.Element.Child(param);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->Namespace, ns);
      EXPECT_FALSE(e->Nil);
      EXPECT_EQ(e->Text, names[v]);
      EXPECT_NE(q.Body.find(std::string(":") + param + " xmlns:"), std::string::npos);
      EXPECT_EQ(q.Body.find(std::string("<") + param), std::string::npos);
    }
  }
  // The operations that take param, each registering it in ns with no flags.
  static std::vector<std::string> OperationsTaking(const char* param, const std::string& ns) {
    std::vector<std::string> with;
    for (const soap::MethodEntry& m : soap::InvRegistry().Get(Service::kInterface).methods)
      for (const soap::ParamEntry& p : m.params)
        if (p.name == param) {
          with.push_back(m.decl->name);
          EXPECT_EQ(p.ns, ns) << m.decl->name;
          EXPECT_EQ(p.flags, soap::efNone) << m.decl->name;
          EXPECT_EQ(p.info, "[Namespace=\"" + ns + "\"]") << m.decl->name;
        }
    return with;
  }

  // An upload carries any bytes whole, as one base64 text in its parameter's
  // element of the message namespace: a document with a NUL, every byte
  // value, and a document of doc.bigSize bytes or more; call(client, stream)
  // sends them, and the answer's Objeto reads answer. The parameter and the
  // stream's type (streamType) are registered in the message namespace.
  template <class Stream, class Call>
  void CheckUploadCarriesAnyBytesWhole(const char* op, const UploadDocument& doc, const soap::TypeDesc& streamType,
                                       const char* answer, Call call) {
    using namespace soap;
    const std::string head = std::string("<?xml version=\"1.0\"?><") + doc.root + ">";
    const std::string tail = std::string("</") + doc.root + ">";
    std::string withNul = head + "<" + doc.inner + ">a";
    withNul.push_back('\0');
    withNul += std::string("b ção</") + doc.inner + ">" + tail;
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
    std::string big = head;
    while (big.size() < doc.bigSize) big += doc.repeated;
    big += tail;
    const Row& row = RowOf(op);
    for (const std::string* bytes : {&withNul, &everyByte, &big}) {
      SCOPED_TRACE(std::string(op) + " " + std::to_string(bytes->size()) + " bytes");
      peer.ReplyResult(row.op, Service::Reply(row));
      Stream stream(bytes->begin(), bytes->end());
      auto r = call(*client, stream);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->Objeto(), answer);
      const testkit::SoapRequest q = peer.Last();
      ASSERT_EQ(q.Element.Children.size(), 1u);
      const testkit::SoapElement& e = q.Element.Children[0];
      EXPECT_EQ(e.Name, row.params.at(0).name);
      EXPECT_EQ(e.Namespace, kWcfMessageNs);
      EXPECT_FALSE(e.Nil);
      EXPECT_TRUE(e.Children.empty());
      const TByteDynArray back = DecodeBase64(e.Text);
      ASSERT_EQ(back.size(), bytes->size());
      EXPECT_TRUE(std::equal(back.begin(), back.end(), bytes->begin(),
                             [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
    }
    const MethodEntry& m = InvRegistry().Get(Service::kInterface).Method(op);
    EXPECT_EQ(m.params.at(0).flags, efNone);
    EXPECT_EQ(m.params.at(0).info, "[Namespace=\"" + std::string(kWcfMessageNs) + "\"]");
    // The byte stream is a type of its own, registered in the message namespace.
    const XSTypeEntry* e = RemClassRegistry().FindType(streamType);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, "StreamBody");
    EXPECT_EQ(e->ns, kWcfMessageNs);
    EXPECT_EQ(e->kind, Kind::Bytes);
  }

  testkit::WcfSoapPeer peer;
  std::unique_ptr<typename Service::Client> client = Service::Get(peer.Url());
  std::vector<Sent> sent;
};

// The registration calls in the services' order: the interface, then each
// operation with its registered parameters and its result.
template <class Row>
void CheckRegistrationOrder(const soap::TInvokableClassRegistry& inv, const std::vector<Row>& rows) {
  std::vector<std::string> log, expected{"RegisterInterface ", "RegisterDefaultSOAPAction ",
                                         "RegisterInvokeOptions "};
  for (const auto& r : inv.Log()) log.push_back(r.call + " " + r.method + (r.param.empty() ? "" : " " + r.param));
  for (const Row& row : rows) {
    expected.push_back(std::string("RegisterMethodInfo ") + row.op);
    for (const auto& p : row.params)
      if (p.Registered()) expected.push_back(std::string("RegisterParamInfo ") + row.op + " " + p.name);
    expected.push_back(std::string("RegisterParamInfo ") + row.op + " " + row.op + "Result");
  }
  EXPECT_EQ(log, expected);
}

// The interface's entry: its GUID, namespace, document style, actions, and
// each operation in its slot with its return name and result class.
template <class Row>
void CheckInterfaceEntry(const soap::InterfaceEntry& e, const char* name, const char* guid, const char* sampleOp,
                         const char* sampleAction, size_t methods, const std::vector<Row>& rows) {
  using namespace soap;
  EXPECT_EQ(e.decl->guid, guid);
  EXPECT_EQ(e.ns, kWcfServiceNs);
  EXPECT_EQ(e.Encoding(), "utf-8");
  EXPECT_TRUE(e.IsDocument());
  EXPECT_EQ(e.soapAction, std::string(kWcfServiceNs) + name + "/%operationName%");
  EXPECT_EQ(e.SOAPActionOf(sampleOp), sampleAction);
  ASSERT_EQ(e.methods.size(), methods);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.op);
    const MethodEntry& m = e.methods[row.slot];
    EXPECT_EQ(m.decl->name, row.op);
    EXPECT_EQ(m.info, "[ReturnName=\"" + std::string(row.op) + "Result\"]");
    EXPECT_EQ(m.resultFlags, efOptional | efNillable);
    EXPECT_EQ(m.result.ns, DataContractNs("VUD.WebService"));
    EXPECT_EQ(m.result.flags, efNillable);
    EXPECT_EQ(m.decl->result->declaredClass().name, std::string(row.result));
  }
}

// Registering again changes nothing, and the module's load registered the
// interface in the process's registry.
inline void CheckRegistersOnce(soap::TInvokableClassRegistry& inv, void (*reg)(soap::TInvokableClassRegistry&),
                               const char* name, size_t methods) {
  const size_t calls = inv.Log().size();
  reg(inv);
  EXPECT_EQ(inv.Log().size(), calls);
  ASSERT_NE(soap::InvRegistry().Find(name), nullptr);
  EXPECT_EQ(soap::InvRegistry().Find(name)->methods.size(), methods);
}

}  // namespace nf::tms::test
