#!/usr/bin/env python3
"""Generates the data-contract classes of a SOAP service from its description.

A service's data contracts (classes with their members in wire order,
enumerations, arrays, XML names and namespaces) are written once in a
description file; this script turns it into C++ that holds them as data:
per unit of the description a header with its classes and enumerations and
a source with their constant descriptions (per class a table of its members:
name, type, flags, byte offsets; enumerations as tables of wire values), the
out-of-line setters and destructors and the unit's registration table; a
header naming every type (_Declarations.h), so that a unit's header needs
no other unit's; a header including them all; and one source whose
start-up registration reads the units' tables in order.

    GenerateDataContracts.py DESCRIPTION OUTDIR          writes the files
    GenerateDataContracts.py DESCRIPTION OUTDIR --list   prints their paths
    GenerateDataContracts.py DESCRIPTION OUTDIR --groups prints GROUP:PATH of
                                                         each source, the
                                                         build's compile groups

The description, line by line ("#" starts a comment):

    service ICargas
      namespace nf::tms::cargas          C++ namespace of the generated code
      output tms/cargas/ICargasTypes     path of the outputs, without suffix
      expect complex-types 234 ...       totals checked over the whole file

    unit Parties                         the units split the generated sources

    class Pessoa2 xml Pessoa element Pessoa ns Durudoz.ObjetosDeValor.Embarcador.Pessoas [members N] [owns N]
      CPFCNPJ        text                       optional nillable
      Endereco       class Endereco2            optional nillable
      Subareas       array ArrayOfSubareaCliente optional nillable items SubareaCliente

    class CargaIntegracao2 xml CargaIntegracao element CargaIntegracao ns ... members 269 pending

    enum TipoPessoa [xml X] ns Durudoz.Enumeradores values 2
      Fisica Juridica

    array ArrayOfSubareaCliente of SubareaCliente2 [xml X] ns Durudoz.ObjetosDeValor.Embarcador.Logistica

Member kinds: text int16 int32 int64 byte boolean double decimal dateTime
variant (simple values), xml (an XML document carried in the element), and
class, enum, array followed by the type's name. Flags:
optional or required, then nillable when the element may travel as nil.
An array member may name the element of its items ("items X"), which must be
the XML name of the array's item type; without it the items take the SOAP
layer's default name. A class without "element" has no element class. A
namespace is a data-contract name, @arrays for the WCF serialization-arrays
namespace, @message for the WCF message namespace, or @service for the
namespace that the registration is given at run time (a service whose
namespace is a setting). A "pending" class is declared and registered, with
no members yet. An array "of xs:base64Binary" is a byte stream under a name
of its own (StreamBody): its bytes travel whole, as one base64Binary text.

A description may end with its service's interface, whose operations come
in slot order:

    interface ICargas guid {84AE44A1-D31A-3469-0250-07F89224BC94}
      namespace @wcf-service             the interface's namespace (or a URI)
      encoding utf-8
      action ICargas/%operationName%     the SOAPAction, after the namespace
      style document                     or rpc
      result-element Result optional nillable   the result element: the
                                         operation's name and this suffix, its flags
      result-ns VUD.WebService nillable  the result element's registration
      expect operations 101 parameter-registrations 187

    operation 48 AverbarCarga returns RetornoOfboolean2
      protocoloIntegracaoCarga int32
      numeroBooking            text ns @interface nillable
      forma                    enum FormaAverbacaoCTE ns Durudoz.Enumeradores
      postagens                array ArrayOfPostagemCorreios ns Durudoz.ObjetosDeValor.WebService.Carga nillable items PostagemCorreios

A parameter is NAME KIND [TYPE]; with "ns" it is registered under that
namespace (a data-contract name, @arrays, @message, or @interface for the
interface's own) with its flags and item name, without it it keeps the
defaults (the interface's namespace, no flags); a byte stream names no
items. A text that ends in "secret" is a credential: the client keeps its
value out of the error texts of a call. Parameter kinds: text int32
int64 boolean double decimal dateTime, and class, enum, array with the type's
name. The interface gives _Interface.h (the abstract interface, one function
per operation, Get<Interface>, Register<Interface>Interface) and
_Interface.cpp (the operations table, read by the SOAP layer's one
registration loop, and the client).

Every stated total ("values", "members", "owns", "expect") is checked, and
so is every reference; any mismatch stops the build with file:line. The
parameter registrations are those of the registered parameters and one per
operation for its result element.

The module's start-up registration checks nothing at run time: whatever the
SOAP layer's registries would refuse (an unknown operation, parameter or
property, an information text they cannot read) or would take wrongly (a
parameter's registration landing on another, two types answering for one
XML name) is refused here instead, so that a description that generates
registers whole. Hence: C++ names are identifiers; XML names are XML names
(no quote, bracket or space that would break a bracketed information text
or the wire); a namespace is a data-contract name or one of the @ names
where it may stand; no two member classes, enumerations or arrays of a
description share an XML name in one namespace; no parameter bears the name
of its operation's result element; and items are named for arrays alone.
"""
import os
import re
import sys
import unicodedata

SIMPLE = {
    # kind: (C++ type, default, XML Schema name, owned)
    'text': ('std::string', None, 'string', False),
    'int16': ('int16_t', '0', 'short', False),
    'int32': ('int32_t', '0', 'int', False),
    'int64': ('int64_t', '0', 'long', False),
    'byte': ('uint8_t', '0', 'unsignedByte', False),
    'boolean': ('bool', 'false', 'boolean', False),
    'double': ('double', '0', 'double', False),
    'decimal': ('std::unique_ptr<soap::TXSDecimal>', None, 'decimal', True),
    'dateTime': ('std::unique_ptr<soap::TXSDateTime>', None, 'dateTime', True),
    'variant': ('core::Variant', None, 'anyType', False),
    'xml': ('soap::TXMLData', None, None, False),
}
NAMED = ('class', 'enum', 'array')
CPP_KEYWORDS = set('''alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t
char16_t char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export extern false
float for friend goto if inline int long mutable namespace new noexcept not not_eq nullptr operator or
or_eq private protected public register reinterpret_cast requires return short signed sizeof static
static_assert static_cast struct switch template this thread_local throw true try typedef typeid typename
union unsigned using virtual void volatile wchar_t while xor xor_eq NULL EOF TRUE FALSE'''.split())
# Names the generated code uses itself beside the description's.
RESERVED = {'desc', 'held', 'R'}
EXPECTS = ('complex-types', 'classes', 'enumerations', 'arrays', 'array-members', 'members')


IDENTIFIER = r'[A-Za-z_][A-Za-z0-9_]*'
# An XML name as the descriptions use them: it goes into the bracketed
# information texts ([ArrayItemName="..."]) and C++ literals unescaped.
XML_NAME = r'[A-Za-z_][A-Za-z0-9_.-]*'
DATA_CONTRACT_NS = r'[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)*'
TYPE_NAMESPACES = ('@arrays', '@message', '@service')


class DescriptionError(Exception):
    pass


class Member:
    def __init__(self, where, name, kind, type_name, optional, nillable, items):
        self.where, self.name, self.kind, self.type_name = where, name, kind, type_name
        self.optional, self.nillable, self.items = optional, nillable, items
        self.type = None  # resolved declaration for class, enum and array members


class ClassDecl:
    def __init__(self, where, unit, name, attrs):
        self.where, self.unit, self.name = where, unit, name
        self.xml, self.element, self.ns = attrs['xml'], attrs.get('element'), attrs['ns']
        self.stated_members = attrs.get('members')
        self.stated_owns = attrs.get('owns')
        self.pending = attrs.get('pending', False)
        self.members = []


class EnumDecl:
    def __init__(self, where, unit, name, attrs):
        self.where, self.unit, self.name = where, unit, name
        self.xml, self.ns = attrs.get('xml', name), attrs['ns']
        self.stated_values = attrs['values']
        self.values = []


class ArrayDecl:
    def __init__(self, where, unit, name, attrs):
        self.where, self.unit, self.name = where, unit, name
        self.xml, self.ns, self.item_name = attrs.get('xml', name), attrs['ns'], attrs['of']
        self.item = None  # ClassDecl, EnumDecl or a simple kind


class ParamDecl:
    def __init__(self, where, name, kind, type_name, ns, nillable, items, secret=False):
        self.where, self.name, self.kind, self.type_name = where, name, kind, type_name
        self.ns, self.nillable, self.items = ns, nillable, items  # ns None: not registered
        self.secret = secret  # a credential, kept out of error texts
        self.type = None


class OperationDecl:
    def __init__(self, where, slot, name, result_name):
        self.where, self.slot, self.name, self.result_name = where, slot, name, result_name
        self.params = []
        self.result = None


class InterfaceDecl:
    def __init__(self, where, name, guid):
        self.where, self.name, self.guid = where, name, guid
        self.ns = self.encoding = self.action = self.style = None
        self.result_suffix = None
        self.result_optional = self.result_nillable = False
        self.result_ns = None
        self.result_element_nillable = False
        self.expect = {}  # INTERFACE_EXPECTS: (total, where)
        self.operations = []


class Description:
    def __init__(self, path):
        self.path = path
        self.service = None
        self.cpp_namespace = None
        self.output = None
        self.expect = {}
        self.units = []          # names, in order
        self.decls = []          # every declaration, in order
        self.by_name = {}
        self.interface = None


def fail(where, message):
    raise DescriptionError(f'{where}: {message}')


def check_identifier(where, what, name):
    if not re.fullmatch(IDENTIFIER, name) or name in CPP_KEYWORDS:
        fail(where, f'{what} {name} is not an identifier')


def check_xml_name(where, what, name):
    if not re.fullmatch(XML_NAME, name):
        fail(where, f'{what} is "{name}", not an XML name')


def check_type_namespace(where, what, ns):
    if ns not in TYPE_NAMESPACES and not re.fullmatch(DATA_CONTRACT_NS, ns):
        fail(where, f'namespace "{ns}" of {what} is not a data-contract name nor one of '
                    f'{", ".join(TYPE_NAMESPACES)}')


def parse_attrs(where, words, known, flags=()):
    """key value pairs, plus bare flag words."""
    attrs = {}
    i = 0
    while i < len(words):
        w = words[i]
        if w in flags:
            attrs[w] = True
            i += 1
            continue
        if w not in known:
            fail(where, f'unknown word "{w}"')
        if i + 1 >= len(words):
            fail(where, f'"{w}" needs a value')
        value = words[i + 1]
        if known[w] is int:
            if not value.isdigit():
                fail(where, f'"{w}" needs a number, not "{value}"')
            value = int(value)
        if w in attrs:
            fail(where, f'"{w}" given twice')
        attrs[w] = value
        i += 2
    return attrs


def parse(path):
    d = Description(path)
    unit = None
    current = None  # the class or enum whose indented lines follow
    in_service = False
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    for n, raw in enumerate(lines, 1):
        where = f'{path}:{n}'
        line = raw.split('#', 1)[0].rstrip()
        if not line.strip():
            continue
        words = line.split()
        indented = line[0] in ' \t'
        if indented:
            if in_service:
                key = words[0]
                if key == 'namespace' and len(words) == 2:
                    d.cpp_namespace = words[1]
                elif key == 'output' and len(words) == 2:
                    d.output = words[1]
                elif key == 'expect':
                    for k, v in parse_attrs(where, words[1:], {e: int for e in EXPECTS}).items():
                        d.expect[k] = (v, where)
                else:
                    fail(where, f'unknown service line "{line.strip()}"')
            elif isinstance(current, ClassDecl):
                if current.pending:
                    fail(where, f'pending class {current.name} has members')
                current.members.append(parse_member(where, words))
            elif isinstance(current, EnumDecl):
                current.values.extend(words)
            elif isinstance(current, InterfaceDecl):
                parse_interface_line(where, current, words)
            elif isinstance(current, OperationDecl):
                current.params.append(parse_param(where, words))
            else:
                fail(where, 'indented line outside a class, an enumeration or the service')
            continue
        in_service = False
        current = None
        head = words[0]
        if head == 'service':
            if len(words) != 2 or d.service:
                fail(where, 'one "service NAME" line expected')
            d.service = words[1]
            in_service = True
        elif head == 'unit':
            if len(words) != 2 or not re.fullmatch(r'[A-Za-z][A-Za-z0-9]*', words[1]):
                fail(where, '"unit NAME" expected, NAME made of letters and digits')
            if words[1] in d.units:
                fail(where, f'unit {words[1]} given twice')
            if words[1] in ('Declarations', 'Registration', 'Interface'):
                fail(where, f'unit {words[1]}: the name of a file the generator writes itself')
            unit = words[1]
            d.units.append(unit)
        elif head == 'interface':
            attrs = parse_attrs(where, words[2:], {'guid': str}) if len(words) >= 2 else fail(where, 'interface needs a name')
            if d.interface:
                fail(where, f'one interface per description; {d.interface.name} is at {d.interface.where}')
            if 'guid' not in attrs or not re.fullmatch(r'\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}', attrs['guid']):
                fail(where, f'interface {words[1]} needs "guid {{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}}"')
            check_identifier(where, 'interface', words[1])
            d.interface = current = InterfaceDecl(where, words[1], attrs['guid'])
        elif head == 'operation':
            if not d.interface:
                fail(where, 'operation before its interface')
            if len(words) != 5 or not words[1].isdigit() or words[3] != 'returns':
                fail(where, '"operation SLOT NAME returns CLASS" expected')
            current = OperationDecl(where, int(words[1]), words[2], words[4])
            d.interface.operations.append(current)
        elif head in ('class', 'enum', 'array'):
            if not unit:
                fail(where, f'{head} outside a unit')
            if len(words) < 2:
                fail(where, f'{head} needs a name')
            name = words[1]
            if head == 'class':
                attrs = parse_attrs(where, words[2:], {'xml': str, 'element': str, 'ns': str, 'members': int,
                                                       'owns': int}, flags=('pending',))
                for k in ('xml', 'ns'):
                    if k not in attrs:
                        fail(where, f'class {name} needs "{k}"')
                decl = ClassDecl(where, unit, name, attrs)
            elif head == 'enum':
                attrs = parse_attrs(where, words[2:], {'xml': str, 'ns': str, 'values': int})
                for k in ('ns', 'values'):
                    if k not in attrs:
                        fail(where, f'enum {name} needs "{k}"')
                decl = EnumDecl(where, unit, name, attrs)
            else:
                attrs = parse_attrs(where, words[2:], {'of': str, 'xml': str, 'ns': str})
                for k in ('of', 'ns'):
                    if k not in attrs:
                        fail(where, f'array {name} needs "{k}"')
                decl = ArrayDecl(where, unit, name, attrs)
            check_identifier(where, head, name)
            if isinstance(decl, ClassDecl) and decl.element is not None:
                check_identifier(where, 'element class', decl.element)
            check_xml_name(where, f'the XML name of {name}', decl.xml)
            check_type_namespace(where, name, decl.ns)
            if name in d.by_name:
                fail(where, f'{name} is already declared at {d.by_name[name].where}')
            d.by_name[name] = decl
            d.decls.append(decl)
            current = decl if head != 'array' else None
        else:
            fail(where, f'unknown line "{line}"')
    if not d.service or not d.cpp_namespace or not d.output:
        fail(path, 'the service line with its namespace and output is missing')
    return d


INTERFACE_NAMESPACES = {'@wcf-service': 'soap::kWcfServiceNs'}
INTERFACE_EXPECTS = ('operations', 'parameter-registrations')
PARAM_KINDS = ('text', 'int32', 'int64', 'boolean', 'double', 'decimal', 'dateTime')


def parse_interface_line(where, intf, words):
    key, rest = words[0], words[1:]
    if key == 'namespace' and len(rest) == 1:
        if rest[0] not in INTERFACE_NAMESPACES and (':' not in rest[0] or re.search(r'["<>\\]', rest[0])):
            fail(where, f'namespace {rest[0]}: a URI or one of {", ".join(INTERFACE_NAMESPACES)}')
        intf.ns = rest[0]
    elif key == 'encoding' and len(rest) == 1:
        if not re.fullmatch(r'[A-Za-z][A-Za-z0-9._:-]*', rest[0]):
            fail(where, f'encoding "{rest[0]}" is not the name of a character set')
        intf.encoding = rest[0]
    elif key == 'action' and len(rest) == 1:
        if '%operationName%' not in rest[0]:
            fail(where, 'the action needs "%operationName%"')
        intf.action = rest[0]
    elif key == 'style' and rest in (['document'], ['rpc']):
        intf.style = rest[0]
    elif key == 'result-element' and rest and set(rest[1:]) <= {'optional', 'nillable'}:
        if not re.fullmatch(r'[A-Za-z0-9_]+', rest[0]):
            fail(where, f'result-element suffix "{rest[0]}" does not make XML names of the operations\' names')
        intf.result_suffix = rest[0]
        intf.result_optional, intf.result_nillable = 'optional' in rest, 'nillable' in rest
    elif key == 'result-ns' and rest and set(rest[1:]) <= {'nillable'}:
        if not re.fullmatch(DATA_CONTRACT_NS, rest[0]):
            fail(where, f'result-ns "{rest[0]}" is not a data-contract name')
        intf.result_ns = rest[0]
        intf.result_element_nillable = 'nillable' in rest
    elif key == 'expect':
        for k, v in parse_attrs(where, rest, {e: int for e in INTERFACE_EXPECTS}).items():
            intf.expect[k] = (v, where)
    else:
        fail(where, f'unknown interface line "{" ".join(words)}"')


def parse_param(where, words):
    """NAME KIND [TYPE] [ns NS [nillable] [items NAME]] [secret]: a parameter
    with a namespace is registered, with its flags; one without keeps the
    defaults. A secret one is a credential."""
    if len(words) < 2:
        fail(where, 'a parameter is NAME KIND [TYPE] [ns NAMESPACE [nillable] [items NAME]]')
    name, kind = words[0], words[1]
    rest = words[2:]
    type_name = None
    if kind in NAMED:
        type_name = rest.pop(0) if rest else fail(where, f'{kind} parameter {name} needs its type')
    elif kind not in PARAM_KINDS:
        fail(where, f'unknown kind "{kind}" of parameter {name}')
    ns, nillable, items = None, False, None
    if rest[:1] == ['ns']:
        if len(rest) < 2:
            fail(where, f'parameter {name}: "ns" needs a namespace')
        ns = rest[1]
        rest = rest[2:]
        if rest[:1] == ['nillable']:
            nillable = True
            rest = rest[1:]
        if rest[:1] == ['items']:
            if len(rest) < 2:
                fail(where, f'parameter {name}: "items" needs the item element name')
            items = rest[1]
            rest = rest[2:]
    secret = rest[-1:] == ['secret']
    if secret:
        rest = rest[:-1]
        if kind != 'text':
            fail(where, f'parameter {name}: only a text is a secret')
    if rest:
        fail(where, f'parameter {name}: unexpected "{" ".join(rest)}" (flags and items follow "ns")')
    if kind != 'array' and items is not None:
        fail(where, f'parameter {name}: an array names its items, and only an array')
    if not re.fullmatch(r'[A-Za-z_][A-Za-z0-9_]*', name) or name in CPP_KEYWORDS:
        fail(where, f'parameter name {name} is not an identifier')
    if items is not None:
        check_xml_name(where, f'the items of parameter {name}', items)
    if ns is not None and ns not in ('@interface', '@arrays', '@message') and not re.fullmatch(DATA_CONTRACT_NS, ns):
        fail(where, f'parameter {name}: namespace "{ns}" is not a data-contract name nor one of '
                    f'@interface, @arrays, @message')
    return ParamDecl(where, name, kind, type_name, ns, nillable, items, secret)


def parse_member(where, words):
    if len(words) < 3:
        fail(where, 'a member is NAME KIND [TYPE] optional|required [nillable] [items NAME]')
    name, kind = words[0], words[1]
    rest = words[2:]
    type_name = None
    if kind in NAMED:
        type_name = rest.pop(0) if rest else fail(where, f'{kind} member {name} needs its type')
    elif kind not in SIMPLE:
        fail(where, f'unknown kind "{kind}" of member {name}')
    if not rest or rest[0] not in ('optional', 'required'):
        fail(where, f'member {name} must say optional or required')
    optional = rest.pop(0) == 'optional'
    nillable = False
    if rest and rest[0] == 'nillable':
        nillable = True
        rest.pop(0)
    items = None
    if rest[:1] == ['items']:
        if len(rest) < 2:
            fail(where, f'member {name}: "items" needs the item element name')
        items = rest[1]
        rest = rest[2:]
    if rest:
        fail(where, f'member {name}: unexpected "{" ".join(rest)}"')
    if kind != 'array' and items is not None:
        fail(where, f'member {name} is no array and has no items')
    if not re.fullmatch(r'[A-Za-z_][A-Za-z0-9_]*', name):
        fail(where, f'member name {name} is not an identifier')
    if items is not None:
        check_xml_name(where, f'the items of member {name}', items)
    return Member(where, name, kind, type_name, optional, nillable, items)


# ---- checks --------------------------------------------------------------------

def item_xml_name(array):
    item = array.item
    if isinstance(item, (ClassDecl, EnumDecl)):
        return item.xml
    if item == 'bytes':
        return None  # one value, no items
    return SIMPLE[item][2]


def resolve(d):
    for decl in d.decls:
        if isinstance(decl, ArrayDecl):
            item = decl.item_name
            if item == 'xs:base64Binary':
                decl.item = 'bytes'
            elif item.startswith('xs:'):
                kinds = {v[2]: k for k, v in SIMPLE.items()}
                if item[3:] not in kinds or kinds[item[3:]] in ('decimal', 'dateTime'):
                    fail(decl.where, f'array {decl.name} of unknown simple type {item}')
                decl.item = kinds[item[3:]]
            else:
                target = d.by_name.get(item)
                if not isinstance(target, (ClassDecl, EnumDecl)):
                    fail(decl.where, f'array {decl.name}: item type {item} is not a declared class or enumeration')
                decl.item = target
    kinds = {ClassDecl: 'class', EnumDecl: 'enum', ArrayDecl: 'array'}
    for c in classes(d):
        seen = set()
        for m in c.members:
            if m.name in seen:
                fail(m.where, f'member {m.name} given twice in {c.name}')
            seen.add(m.name)
            if m.name == c.name:
                fail(m.where, f'member {m.name} has the name of its class')
            if m.kind in NAMED:
                target = d.by_name.get(m.type_name)
                if target is None:
                    fail(m.where, f'{m.type_name} is not declared')
                if kinds[type(target)] != m.kind:
                    fail(m.where, f'{m.type_name} is a{"n" if kinds[type(target)][0] in "ae" else ""} '
                                  f'{kinds[type(target)]}, not a{"n" if m.kind[0] in "ae" else ""} {m.kind}')
                m.type = target
            if m.kind == 'array' and m.items is not None and m.items != item_xml_name(m.type):
                fail(m.where, f'items of {c.name}.{m.name} are named {m.items}, but the XML name of '
                              f'{m.type.name}\'s items is {item_xml_name(m.type)}')


def check_interface(d):
    intf = d.interface
    if intf is None:
        return
    for attr, line in (('ns', 'namespace'), ('encoding', 'encoding'), ('action', 'action'), ('style', 'style'),
                       ('result_suffix', 'result-element'), ('result_ns', 'result-ns')):
        if getattr(intf, attr) is None:
            fail(intf.where, f'interface {intf.name} needs its "{line}" line')
    kinds = {ClassDecl: 'class', EnumDecl: 'enum', ArrayDecl: 'array'}
    names = {}
    for i, op in enumerate(intf.operations):
        if op.slot != i:
            fail(op.where, f'operation {op.name} says slot {op.slot}, but it is the operation of slot {i}')
        if not re.fullmatch(r'[A-Za-z_][A-Za-z0-9_]*', op.name) or op.name in CPP_KEYWORDS:
            fail(op.where, f'operation name {op.name} is not an identifier')
        if op.name in names:
            fail(op.where, f'operation {op.name} is already at {names[op.name]}')
        names[op.name] = op.where
        result = d.by_name.get(op.result_name)
        if not isinstance(result, ClassDecl):
            fail(op.where, f'the result {op.result_name} of {op.name} is not a declared class')
        op.result = result
        seen = set()
        for p in op.params:
            if p.name in seen:
                fail(p.where, f'parameter {p.name} given twice in {op.name}')
            seen.add(p.name)
            # The result element is registered as a parameter by its name:
            # a parameter of that name would take its registration.
            if p.name == op.name + intf.result_suffix:
                fail(p.where, f'parameter {p.name} has the name of the result element of {op.name}')
            if p.kind in NAMED:
                target = d.by_name.get(p.type_name)
                if target is None or kinds[type(target)] != p.kind:
                    fail(p.where, f'{p.type_name} is not a declared {p.kind}')
                p.type = target
                # The table gives each type's element in the type's own namespace.
                if p.ns is not None and p.ns != target.ns:
                    fail(p.where, f'parameter {p.name} is in {p.ns}, but {target.name} is in {target.ns}')
                if p.kind == 'array' and p.ns is not None and (p.items is None) != (item_xml_name(target) is None):
                    fail(p.where, f'parameter {p.name}: an array names its items, and a byte stream none')
                if p.kind == 'array' and p.items is not None and p.items != item_xml_name(target):
                    fail(p.where, f'items of parameter {p.name} are named {p.items}, but the XML name of '
                                  f'{target.name}\'s items is {item_xml_name(target)}')
            elif p.ns is not None and p.ns != '@interface':
                fail(p.where, f'parameter {p.name}: a simple value is registered in @interface, not {p.ns}')
    actual = {
        'operations': len(intf.operations),
        # RegisterParamInfo: each registered parameter, and each result element.
        'parameter-registrations': sum(1 + sum(p.ns is not None for p in op.params) for op in intf.operations),
    }
    for k, (n, where) in intf.expect.items():
        if actual[k] != n:
            fail(where, f'{k}: {n} expected, the description has {actual[k]}')


def classes(d):
    return [x for x in d.decls if isinstance(x, ClassDecl)]


def enums(d):
    return [x for x in d.decls if isinstance(x, EnumDecl)]


def arrays(d):
    return [x for x in d.decls if isinstance(x, ArrayDecl)]


def owned(m):
    if m.kind in SIMPLE:
        return SIMPLE[m.kind][3]
    if m.kind == 'class':
        return True
    if m.kind == 'array':
        return isinstance(m.type.item, ClassDecl)
    return False


def shape(decl):
    """What travels of a type: two declarations of one shape are one XML type."""
    if isinstance(decl, ClassDecl):
        return ('class', decl.pending, tuple((m.name, m.kind, m.type.xml if m.type else None, m.optional,
                                              m.nillable, m.items) for m in decl.members))
    if isinstance(decl, EnumDecl):
        return ('enum', tuple(decl.values))
    return ('array', item_xml_name(decl), decl.item if isinstance(decl.item, str) else type(decl.item).__name__)


def check_totals(d):
    for e in enums(d):
        if len(e.values) != e.stated_values:
            fail(e.where, f'enum {e.name} states {e.stated_values} values and lists {len(e.values)}')
        if len(set(e.values)) != len(e.values):
            fail(e.where, f'enum {e.name} lists a value twice')
    for c in classes(d):
        if c.stated_members is not None and not c.pending and len(c.members) != c.stated_members:
            fail(c.where, f'class {c.name} states {c.stated_members} members and lists {len(c.members)}')
        if c.stated_owns is not None and not c.pending and sum(map(owned, c.members)) != c.stated_owns:
            fail(c.where, f'class {c.name} states {c.stated_owns} owned members and has '
                          f'{sum(map(owned, c.members))}')
    actual = {
        'complex-types': len(classes(d)),
        'classes': sum(1 + (c.element is not None) for c in classes(d)),
        'enumerations': len(enums(d)),
        'arrays': len(arrays(d)),
        'array-members': sum(m.kind == 'array' for c in classes(d) for m in c.members),
        'members': sum(len(c.members) for c in classes(d)),
    }
    for k, (v, where) in d.expect.items():
        if actual[k] != v:
            fail(where, f'{k}: {v} expected, the description has {actual[k]}')
    # C++ names at namespace scope: classes, element classes, enumerations, arrays.
    names = {}
    for decl in d.decls:
        own = [decl.name] + ([decl.element] if isinstance(decl, ClassDecl) and decl.element else [])
        for n in own:
            if n in names:
                fail(decl.where, f'C++ name {n} is already used at {names[n]}')
            names[n] = decl.where
            if n in CPP_KEYWORDS:
                fail(decl.where, f'{n} is a C++ keyword')
            if n in RESERVED or n.startswith('kRegistration'):
                fail(decl.where, f'{n} is a name the generated code uses itself')
    for c in classes(d):
        if c.element == c.name:
            fail(c.where, f'class {c.name} and its element class need different names')
    # One XML type per name and namespace: a reader that meets the name finds
    # every type registered under it, so two types under one name must be the
    # same type (a member class and its element class are one by design;
    # namesakes of other descriptions are apart).
    xml_types = {}
    for decl in d.decls:
        key = (decl.ns, decl.xml)
        other = xml_types.get(key)
        if other is not None and shape(other) != shape(decl):
            fail(decl.where, f'XML name {decl.xml} in {decl.ns} is already {other.name}\'s ({other.where}), '
                             f'which differs from {decl.name}')
        xml_types[key] = decl


# ---- C++ ---------------------------------------------------------------------

def enumerator(value):
    """The C++ name of an enumeration value: its wire name, letters with
    accents made plain (the wire keeps the accents)."""
    plain = ''.join(ch for ch in unicodedata.normalize('NFKD', value) if not unicodedata.combining(ch))
    plain = re.sub(r'[^A-Za-z0-9_]', '_', plain)
    if plain[0].isdigit():
        plain = '_' + plain
    if plain in CPP_KEYWORDS:
        plain += '_'
    return plain


def cpp_string(s):
    out = []
    for b in s.encode('utf-8'):
        if b in (0x22, 0x5C):
            out.append('\\' + chr(b))
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append(f'\\x{b:02x}""')  # closes the hex escape before the next character
    return '"' + ''.join(out) + '"'


class Names:
    def __init__(self, d):
        self.q = '::' + d.cpp_namespace + '::'

    def field(self, m):
        if m.kind == 'class':
            # One owning field type for every class: its code is not made
            # again per class; the getter and setter give the class's type.
            return 'soap::TObjectPtr'
        return self.param(m)

    def param(self, m):
        """The type a setter takes."""
        if m.kind in SIMPLE:
            return SIMPLE[m.kind][0]
        if m.kind == 'class':
            return f'std::unique_ptr<{self.q}{m.type.name}>'
        return self.q + m.type.name

    def array_item(self, a):
        if isinstance(a.item, ClassDecl):
            return f'std::unique_ptr<{self.q}{a.item.name}>'  # what goes in
        if isinstance(a.item, EnumDecl):
            return self.q + a.item.name
        if a.item == 'bytes':
            return 'uint8_t'
        return SIMPLE[a.item][0]


def header_comment(d, what):
    return (f'// {what} of the {d.service} data contracts.\n'
            f'// Generated from {os.path.relpath(d.path, SOURCE_ROOT)} by tms/soap/GenerateDataContracts.py:\n'
            f'// edit the description, not this file.\n')


def accessors(d, nm, c):
    """Getter, setter and stored test of every member, all in the class."""
    out = []
    for m in c.members:
        t = nm.field(m)
        flag = f' F{m.name}_Specified = true;' if m.optional else ''
        if m.kind == 'text':
            out.append(f'  const std::string& {m.name}() const {{ return F{m.name}; }}')
            out.append(f'  void Set{m.name}(std::string v) {{ F{m.name} = std::move(v);{flag} }}')
        elif m.kind in ('int16', 'int32', 'int64', 'byte', 'boolean', 'double'):
            out.append(f'  {t} {m.name}() const {{ return F{m.name}; }}')
            out.append(f'  void Set{m.name}({t} v) {{ F{m.name} = v;{flag} }}')
        elif m.kind in ('variant', 'xml'):
            out.append(f'  const {t}& {m.name}() const {{ return F{m.name}; }}')
            out.append(f'  void Set{m.name}({t} v) {{ F{m.name} = std::move(v);{flag} }}')
        elif m.kind == 'enum':
            out.append(f'  {t} {m.name}() const {{ return F{m.name}; }}')
            out.append(f'  void Set{m.name}({t} v) {{ F{m.name} = v;{flag} }}')
        elif m.kind in ('decimal', 'dateTime'):
            w = 'soap::TXSDecimal' if m.kind == 'decimal' else 'soap::TXSDateTime'
            out.append(f'  const {w}* {m.name}() const {{ return F{m.name}.get(); }}')
            out.append(f'  void Set{m.name}({t} v) {{ F{m.name} = std::move(v);{flag} }}')
        elif m.kind == 'class':
            # Through held::, so that neither needs the class whole: the unit's
            # source defines neither, and a file that uses them makes them.
            out.append(f'  {nm.q}{m.type.name}* {m.name}() const {{ return held::{m.type.name}(F{m.name}.get()); }}')
            out.append(f'  void Set{m.name}({nm.param(m)} v) {{ F{m.name}.reset(held::Remotable(v.release()));{flag} }}')
        elif m.kind == 'array':
            out.append(f'  const {t}& {m.name}() const {{ return F{m.name}; }}')
            out.append(f'  void Set{m.name}({t} v) {{ F{m.name} = std::move(v);{flag} }}')
        if m.optional:
            out.append(f'  bool {m.name}_Specified() const {{ return F{m.name}_Specified; }}')
        else:
            out.append(f'  bool {m.name}_Specified() const {{ return true; }}')
    return out


def fields(nm, c):
    out = []
    for m in c.members:
        t = nm.field(m)
        if m.kind in SIMPLE and SIMPLE[m.kind][1] is not None:
            init = ' = ' + SIMPLE[m.kind][1]
        elif m.kind == 'enum':
            init = ' = ' + nm.q + m.type.name + '{}'
        else:
            init = ''
        out.append(f'  {t} F{m.name}{init};')
        if m.optional:
            out.append(f'  bool F{m.name}_Specified = false;')
    return out


def held_classes(d):
    """The classes that an object field holds somewhere: an object member's,
    an array's items, an operation's result or object argument. Each has the
    description of such a field (desc::NAME), made once in its unit."""
    held = set()
    for c in classes(d):
        held.update(m.type.name for m in c.members if m.kind == 'class')
    held.update(a.item.name for a in arrays(d) if isinstance(a.item, ClassDecl))
    if d.interface:
        for op in d.interface.operations:
            held.add(op.result.name)
            held.update(p.type.name for p in op.params if p.kind == 'class')
    return [c for c in classes(d) if c.name in held]


def held_by_members(d):
    """The classes that object members hold: their held:: conversions."""
    names = {m.type.name for c in classes(d) for m in c.members if m.kind == 'class'}
    return [c for c in classes(d) if c.name in names]


def held_arguments(d):
    """The classes of the operations' object arguments: their held:: conversion
    from a const object to the TRemotable the call sends."""
    names = {p.type.name for op in d.interface.operations for p in op.params if p.kind == 'class'} if d.interface else set()
    return [c for c in classes(d) if c.name in names]


def has_destructor(c):
    return any(owned(m) for m in c.members)


def unit_decls(d, unit):
    return [x for x in d.decls if x.unit == unit]


def base_name(d):
    return os.path.basename(d.output)


def gen_umbrella(d):
    o = [header_comment(d, 'Every class, enumeration and array').rstrip('\n')]
    o.append('//\n// A file that uses only some of them includes their unit\'s header alone\n'
             f'// ({d.output}_UNIT.h); {base_name(d)}_Declarations.h names them all and\n'
             f'// declares Register{d.service}Types().')
    o.append('#pragma once\n')
    o.append(f'#include "{d.output}_Declarations.h"')
    for unit in d.units:
        o.append(f'#include "{d.output}_{unit}.h"')
    return '\n'.join(o) + '\n'


def gen_declarations(d):
    nm = Names(d)
    o = [header_comment(d, 'Names').rstrip('\n')]
    o.append('//\n// Every class, enumeration and array type by name, and the descriptions of\n'
             '// the enumerations and arrays (namespace desc), so that a unit\'s header\n'
             '// needs no other unit\'s.')
    o.append('#pragma once\n#include <cstdint>\n#include <memory>\n#include <string>\n')
    o.append('#include "platform/core/Variant.h"\n#include "tms/soap/Remotable.h"\n')
    o.append('namespace nf::soap {\nclass TRemotableTypeRegistry;\n}\n')
    o.append(f'namespace {d.cpp_namespace} {{\n')
    for c in classes(d):
        o.append(f'class {c.name};' + (f'\nclass {c.element};' if c.element else ''))
    o.append('')
    for e in enums(d):
        o.append(f'enum class {e.name};')
    o.append('')
    for a in arrays(d):
        if isinstance(a.item, ClassDecl):
            # One owning array for every item class: its code is the SOAP
            # layer's, not a vector<unique_ptr<C>> per class.
            o.append(f'using {a.name} = soap::TObjectArray<{nm.q}{a.item.name}, struct {a.name}_Tag>;')
        else:
            o.append(f'using {a.name} = soap::TNamedArray<{nm.array_item(a)}, struct {a.name}_Tag>;')
    o.append('')
    o.append('// Descriptions: of the enumerations and arrays, and of an object field\n'
             '// holding each class that members, array items or operations hold.')
    o.append('namespace desc {')
    for x in enums(d) + arrays(d) + held_classes(d):
        o.append(f'extern const soap::TypeDesc {x.name};')
    o.append('}  // namespace desc\n')
    members = held_by_members(d)
    arguments = held_arguments(d)
    if members or arguments:
        o.append('// An object field holds its object as a TRemotable: these turn one into the\n'
                 '// class it is and back. Each is defined in its class\'s unit source, so that\n'
                 '// the accessors of a class holding one need only its name.')
        o.append('namespace held {')
        for c in members:
            o.append(f'{nm.q}{c.name}* {c.name}(soap::TRemotable* o);')
            o.append(f'soap::TRemotable* Remotable({nm.q}{c.name}* o);')
        for c in arguments:
            o.append(f'const soap::TRemotable* Remotable(const {nm.q}{c.name}* o);')
        o.append('}  // namespace held\n')
    # Declared here rather than in the header of them all, so that its source
    # needs no class whole.
    o.append(f'// Registers every type with the SOAP layer\'s type registry, in the order of\n'
             f'// the description: each member class, its element class, the item names of\n'
             f'// its arrays; enumerations and arrays where their unit declares them.\n'
             f'// The second form registers them with `types` alone, so that a test can\n'
             f'// count what this service registers. serviceNamespace: the namespace of\n'
             f'// the types described under @service.')
    o.append(f'void Register{d.service}Types(const std::string& serviceNamespace = "");')
    o.append(f'void Register{d.service}Types(soap::TRemotableTypeRegistry& types, '
             f'const std::string& serviceNamespace = "");\n')
    o.append(f'}}  // namespace {d.cpp_namespace}\n')
    o.append('namespace nf::soap {')
    for x in enums(d) + arrays(d):
        o.append(f'template <> struct TypeOfT<{nm.q}{x.name}> {{\n'
                 f'  static const TypeDesc& get() {{ return {nm.q}desc::{x.name}; }}\n}};')
    o.append('}  // namespace nf::soap')
    return '\n'.join(o) + '\n'


def gen_unit_header(d, unit):
    nm = Names(d)
    o = [header_comment(d, f'Classes and enumerations of unit {unit}').rstrip('\n')]
    o.append('//\n// Every class is a member class with its element class (a member-less\n'
             '// subclass for the schema\'s global element). Members keep the wire order;\n'
             '// an optional member has a flag that its setter sets and that decides\n'
             '// whether it is written. A class owns its object members and the objects\n'
             '// of its arrays: a setter takes the new one over and frees the one it\n'
             '// replaces, and freeing the root of a tree frees the tree once. Each\n'
             '// class\'s description (kClassInfo, its members table) is constant data in\n'
             '// the unit\'s source.')
    o.append('#pragma once\n#include <cstdint>\n#include <memory>\n#include <string>\n#include <utility>\n')
    o.append(f'#include "{d.output}_Declarations.h"\n')
    o.append(f'namespace {d.cpp_namespace} {{\n')
    for e in unit_decls(d, unit):
        if isinstance(e, EnumDecl):
            o.append(f'enum class {e.name} {{')
            for v in e.values:
                o.append(f'  {enumerator(v)},')
            o.append('};\n')
    for c in unit_decls(d, unit):
        if not isinstance(c, ClassDecl):
            continue
        if c.pending:
            o.append(f'// Declared here so that the classes holding it build; its members are not\n'
                     f'// described yet, so it travels as an empty element.')
        o.append(f'class {c.name} : public soap::TRemotable {{')
        o.append(f'  NF_REMOTABLE_DATA({c.name})')
        if c.members:
            # Both out of line: making or freeing one needs the classes it owns
            # whole, and the unit's source then holds the one copy of each and
            # of the vtable, not every file that makes or frees one.
            o.append(f'  {c.name}();')
            o.append(f'  ~{c.name}() override;')
        if has_destructor(c):
            o.append(f'  {c.name}(const {c.name}&) = delete;')
            o.append(f'  {c.name}& operator=(const {c.name}&) = delete;')
        o.extend(accessors(d, nm, c))
        if c.members:
            o.append('\nprotected:')
            o.append(f'  static const soap::PropInfo kMembers[{len(c.members)}];  // wire order')
            o.append('\nprivate:')
            o.extend(fields(nm, c))
        o.append('};')
        if c.element:
            o.append(f'class {c.element} : public {c.name} {{\n  NF_REMOTABLE_DATA({c.element})\n}};\n')
        else:
            o.append('')
    o.append(f'}}  // namespace {d.cpp_namespace}')
    return '\n'.join(o) + '\n'


def flags_of(m):
    f = []
    if m.optional:
        f.append('soap::efOptional')
    if m.nillable:
        f.append('soap::efNillable')
    return ' | '.join(f) if f else 'soap::efNone'


SIMPLE_DESC = {'text': 'kText', 'int16': 'kInt16', 'int32': 'kInt32', 'int64': 'kInt64', 'byte': 'kByte',
               'boolean': 'kBoolean', 'double': 'kDouble', 'decimal': 'kDecimal', 'dateTime': 'kDateTime',
               'variant': 'kVariant', 'xml': 'kXml'}


def member_type(nm, m):
    if m.kind in SIMPLE:
        return '&soap::detail::' + SIMPLE_DESC[m.kind]
    return f'&desc::{m.type.name}'


def ns_name(ns):
    if ns == '@arrays':
        return 'nullptr'
    if ns == '@service':
        return 'soap::kServiceNamespace'
    if ns == '@message':
        return 'soap::kMessageNamespace'
    return cpp_string(ns)


def registration_rows(d, unit):
    rows = []
    for decl in unit_decls(d, unit):
        ns = ns_name(decl.ns)
        if isinstance(decl, ClassDecl):
            ext = '' if decl.xml == decl.name else decl.xml
            rows.append(f'    {{R::Class, &{decl.name}::kClassInfo, nullptr, {ns}, "{decl.name}", "{ext}", nullptr}},')
            if decl.element:
                ext = '' if decl.xml == decl.element else decl.xml
                rows.append(f'    {{R::Class, &{decl.element}::kClassInfo, nullptr, {ns}, "{decl.element}", "{ext}", '
                            f'nullptr}},')
            for m in decl.members:
                if m.kind == 'array' and m.items is not None:
                    rows.append(f'    {{R::ArrayItems, &{decl.name}::kClassInfo, nullptr, {ns}, "{m.name}", nullptr, '
                                f'"[ArrayItemName=\\"{m.items}\\"]"}},')
        else:
            ext = '' if decl.xml == decl.name else decl.xml
            rows.append(f'    {{R::Type, nullptr, &desc::{decl.name}, {ns}, "{decl.name}", "{ext}", nullptr}},')
    return rows


def gen_unit(d, unit):
    nm = Names(d)
    o = [header_comment(d, f'Descriptions, setters and destructors of unit {unit}')]
    o.append('#include <cstddef>\n')
    # Its own header alone: other units' classes are reached through their
    # names and descriptions (desc::, held::) in the declarations.
    o.append(f'#include "{d.output}_{unit}.h"')
    o.append('#include "tms/soap/TypeRegistration.h"\n')
    o.append('// The members tables hold byte offsets (offsetof) of classes that are not\n'
             '// standard-layout: GCC and Clang give them for classes without virtual\n'
             '// bases, which is what every data-contract class is.')
    o.append('#pragma GCC diagnostic ignored "-Winvalid-offsetof"\n')
    o.append(f'namespace {d.cpp_namespace} {{\n')
    own_enums = [e for e in unit_decls(d, unit) if isinstance(e, EnumDecl)]
    if own_enums:
        o.append('namespace {')
        for e in own_enums:
            values = ', '.join(cpp_string(v) for v in e.values)
            o.append(f'constexpr std::string_view k{e.name}Values[] = {{{values}}};')
            o.append(f'constexpr soap::EnumInfo k{e.name}Info{{"{e.name}", k{e.name}Values}};')
        o.append('}  // namespace\n')
        for e in own_enums:
            o.append(f'constinit const soap::TypeDesc desc::{e.name}{{.kind = soap::Kind::Enum,\n'
                     f'    .toTextOf = &soap::detail::EnumToText, .fromTextOf = &soap::detail::EnumFromText,\n'
                     f'    .enumInfo = &k{e.name}Info}};')
        o.append('')
    for a in unit_decls(d, unit):
        if isinstance(a, ArrayDecl) and isinstance(a.item, ClassDecl):
            o.append(f'constinit const soap::TypeDesc desc::{a.name} = soap::detail::kObjectArrayOf<{nm.q}{a.name}, '
                     f'{nm.q}desc::{a.item.name}>;')
        elif isinstance(a, ArrayDecl) and a.item == 'bytes':
            o.append(f'constinit const soap::TypeDesc desc::{a.name} = soap::detail::kNamedBytes;')
        elif isinstance(a, ArrayDecl):
            o.append(f'constinit const soap::TypeDesc desc::{a.name} = soap::detail::kArrayOf<{nm.q}{a.name}, '
                     f'{nm.array_item(a)}>;')
    held = {c.name for c in held_classes(d)}
    members = {c.name for c in held_by_members(d)}
    arguments = {c.name for c in held_arguments(d)}
    for c in unit_decls(d, unit):
        if isinstance(c, ClassDecl) and c.name in held:
            o.append(f'constinit const soap::TypeDesc desc::{c.name} = soap::detail::kObjectFieldOf<{nm.q}{c.name}>;')
        if isinstance(c, ClassDecl) and c.name in members:
            o.append(f'{nm.q}{c.name}* held::{c.name}(soap::TRemotable* o) {{ return static_cast<{nm.q}{c.name}*>(o); }}')
            o.append(f'soap::TRemotable* held::Remotable({nm.q}{c.name}* o) {{ return o; }}')
        if isinstance(c, ClassDecl) and c.name in arguments:
            o.append(f'const soap::TRemotable* held::Remotable(const {nm.q}{c.name}* o) {{ return o; }}')
    o.append('')
    for c in unit_decls(d, unit):
        if not isinstance(c, ClassDecl):
            continue
        if c.members:
            o.append(f'constinit const soap::PropInfo {c.name}::kMembers[] = {{')
            for m in c.members:
                spec = f', {{offsetof({c.name}, F{m.name}_Specified)}}' if m.optional else ', {}'
                o.append(f'    {{"{m.name}", {member_type(nm, m)}, {flags_of(m)}, offsetof({c.name}, F{m.name}){spec}}},')
            o.append('};')
        props = 'kMembers' if c.members else '{}'
        o.append(f'constinit const soap::ClassInfo {c.name}::kClassInfo{{"{c.name}", nullptr, '
                 f'&soap::detail::Create<{c.name}>, {props}}};')
        if c.element:
            o.append(f'constinit const soap::ClassInfo {c.element}::kClassInfo{{"{c.element}", &{c.name}::kClassInfo, '
                     f'&soap::detail::Create<{c.element}>, {props}}};\n')
        else:
            o.append('')
        if c.members:
            o.append(f'{c.name}::{c.name}() = default;\n')
        if c.members and not has_destructor(c):
            o.append(f'{c.name}::~{c.name}() = default;\n')
        if has_destructor(c):
            o.append(f'{c.name}::~{c.name}() {{')
            body = []
            for m in c.members:
                if m.kind == 'array' and owned(m):
                    body.append(f'  F{m.name}.clear();  // first to last, each slot cleared, then emptied')
            for m in c.members:
                if m.kind in ('class', 'decimal', 'dateTime'):
                    body.append(f'  F{m.name}.reset();')
            o.append('\n'.join(body))
            o.append('}\n')
    rows = registration_rows(d, unit)
    o.append(f'// This unit\'s part of Register{d.service}Types(), in the order of the description.')
    o.append(f'using R = soap::TypeRegistration;')
    o.append(f'extern constinit const R kRegistration{unit}[{len(rows)}] = {{')
    o.extend(rows)
    o.append('};\n')
    o.append(f'}}  // namespace {d.cpp_namespace}')
    return '\n'.join(o) + '\n'


def gen_registration(d):
    o = [header_comment(d, 'Start-up registration')]
    o.append('#include <string>\n')
    o.append(f'#include "{d.output}_Declarations.h"\n')
    o.append('#include "tms/soap/TypeRegistry.h"\n')
    o.append(f'namespace {d.cpp_namespace} {{\n')
    for unit in d.units:
        o.append(f'extern const soap::TypeRegistration kRegistration{unit}[{len(registration_rows(d, unit))}];')
    o.append('')
    o.append(f'void Register{d.service}Types(const std::string& serviceNamespace) {{\n'
             f'  Register{d.service}Types(soap::RemClassRegistry(), serviceNamespace);\n}}\n')
    o.append(f'void Register{d.service}Types(soap::TRemotableTypeRegistry& types, '
             f'const std::string& serviceNamespace) {{')
    for unit in d.units:
        o.append(f'  types.RegisterTable(kRegistration{unit}, serviceNamespace);')
    o.append('}\n')
    o.append(f'}}  // namespace {d.cpp_namespace}')
    return '\n'.join(o) + '\n'


# ---- the interface -------------------------------------------------------------

PARAM_CPP = {'text': 'const std::string&', 'int32': 'int32_t', 'int64': 'int64_t', 'boolean': 'bool',
             'double': 'double', 'decimal': 'const std::unique_ptr<soap::TXSDecimal>&',
             'dateTime': 'const std::unique_ptr<soap::TXSDateTime>&'}


def param_cpp(nm, p):
    if p.kind in PARAM_CPP:
        return PARAM_CPP[p.kind]
    if p.kind == 'class':
        return f'const {nm.q}{p.type.name}*'  # the caller's object
    if p.kind == 'enum':
        return nm.q + p.type.name
    return f'const {nm.q}{p.type.name}&'


def param_type(nm, p):
    if p.kind in SIMPLE_DESC:
        return '&soap::detail::' + SIMPLE_DESC[p.kind]
    return f'&desc::{p.type.name}'


def signature(nm, op):
    params = ', '.join(f'{param_cpp(nm, p)} {p.name}' for p in op.params)
    return f'std::unique_ptr<{nm.q}{op.result.name}> {op.name}({params})'


def gen_interface_header(d):
    nm = Names(d)
    intf = d.interface
    o = [header_comment(d, f'The {intf.name} interface').rstrip('\n')]
    o.append('//\n// One function per operation, in slot order. The caller keeps its arguments\n'
             '// (objects included) and owns the envelope a call returns; a call whose\n'
             '// answer holds no result, or a nil one, returns none. A SOAP fault raises\n'
             '// ERemotableException with its text; an answer that is no SOAP message,\n'
             '// ESOAPHTTPException.')
    o.append('#pragma once\n#include <cstdint>\n#include <memory>\n#include <string>\n')
    o.append(f'#include "{d.output}_Declarations.h"')
    o.append('#include "tms/soap/HttpTransport.h"\n')
    o.append('namespace nf::soap {\nstruct InterfaceDecl;\nclass TInvokableClassRegistry;\n}  // namespace nf::soap\n')
    o.append(f'namespace {d.cpp_namespace} {{\n')
    o.append(f'class {intf.name} {{\npublic:\n  virtual ~{intf.name}() = default;')
    for op in intf.operations:
        o.append(f'  virtual {signature(nm, op)} = 0;')
    o.append('};\n')
    o.append(f'const soap::InterfaceDecl& {intf.name}Decl();')
    o.append(f'// A client bound to address, which has no default and must not be empty\n'
             f'// (ESOAPHTTPException). transport nullptr: libcurl with the SOAP layer\'s\n'
             f'// settings, which verify the server\'s certificate.')
    o.append(f'std::unique_ptr<{intf.name}> Get{intf.name}(const std::string& address,\n'
             f'    std::shared_ptr<soap::HttpTransport> transport = nullptr);')
    o.append(f'// Registers the interface with the invokable registry (the process\'s, or\n'
             f'// `invokables`), once: again, it changes nothing.')
    o.append(f'void Register{intf.name}Interface();')
    o.append(f'void Register{intf.name}Interface(soap::TInvokableClassRegistry& invokables);\n')
    o.append(f'}}  // namespace {d.cpp_namespace}')
    return '\n'.join(o) + '\n'


def interface_ns(intf):
    return INTERFACE_NAMESPACES.get(intf.ns) or cpp_string(intf.ns)


def gen_interface(d):
    nm = Names(d)
    intf = d.interface
    o = [header_comment(d, f'Operations table, registration and client of the {intf.name} interface')]
    o.append('#include <initializer_list>\n#include <utility>\n')
    # The results' units alone: a function returning a std::unique_ptr<C>
    # needs C whole (it would free it, were the return to fail). Object
    # arguments go through their classes' descriptions and held::.
    o.append(f'#include "{d.output}_Interface.h"')
    used = {op.result.unit for op in intf.operations}
    for u in d.units:
        if u in used:
            o.append(f'#include "{d.output}_{u}.h"')
    o.append('#include "tms/soap/InterfaceTable.h"\n#include "tms/soap/SoapXml.h"\n')
    o.append(f'namespace {d.cpp_namespace} {{\n')
    o.append('namespace {\n')
    if any(p.kind == 'class' for op in intf.operations for p in op.params):
        o.append('// An object argument, as soap::InMember gives one, by its class\'s description.\n'
                 'soap::CallArg InObject(const soap::TypeDesc& type, const soap::TRemotable* object) {\n'
                 '  return soap::CallArg{&type, nullptr, object, true, nullptr};\n}\n')
    o.append('// Per operation, in slot order: its parameters (name, type, registered,\n'
             '// namespace, flags, item name, a secret), then the operation with its result.')
    for op in intf.operations:
        if not op.params:
            continue
        o.append(f'constinit const soap::OperationParam k{intf.name}Params{op.slot}[] = {{')
        for p in op.params:
            if p.ns is None:
                reg, ns = 'false', 'nullptr'
            elif p.ns == '@interface':
                reg, ns = 'true', 'soap::kInterfaceNamespace'
            else:
                reg, ns = 'true', ns_name(p.ns)
            flags = 'soap::efNillable' if p.nillable else 'soap::efNone'
            secret = ', true' if p.secret else ''
            o.append(f'    {{"{p.name}", {param_type(nm, p)}, {reg}, {ns}, {flags}, "{p.items or ""}"{secret}}},')
        o.append('};')
    o.append('')
    o.append(f'constinit const soap::OperationInfo k{intf.name}Operations[{len(intf.operations)}] = {{')
    for op in intf.operations:
        params = f'k{intf.name}Params{op.slot}' if op.params else '{}'
        o.append(f'    {{"{op.name}", &desc::{op.result.name}, {params}}},')
    o.append('};\n')
    flags = lambda optional, nillable: ' | '.join(
        [f for f, on in (('soap::efOptional', optional), ('soap::efNillable', nillable)) if on]) or 'soap::efNone'
    o.append(f'constinit const soap::InterfaceTable k{intf.name}{{\n'
             f'    .name = "{intf.name}",\n'
             f'    .guid = "{intf.guid}",\n'
             f'    .ns = {interface_ns(intf)},\n'
             f'    .encoding = {cpp_string(intf.encoding)},\n'
             f'    .action = {cpp_string(intf.action)},\n'
             f'    .options = {"soap::ioDocument" if intf.style == "document" else "soap::ioDefault"},\n'
             f'    .resultSuffix = {cpp_string(intf.result_suffix)},\n'
             f'    .resultFlags = {flags(intf.result_optional, intf.result_nillable)},\n'
             f'    .resultNs = {cpp_string(intf.result_ns)},\n'
             f'    .resultElementFlags = {flags(False, intf.result_element_nillable)},\n'
             f'    .operations = k{intf.name}Operations,\n}};\n')
    o.append(f'// Each function hands its arguments, in order, to the operation of its slot.')
    o.append(f'class {intf.name}Proxy final : public {intf.name} {{\npublic:')
    o.append(f'  explicit {intf.name}Proxy(soap::THTTPRIO rio) : rio_(std::move(rio)) {{}}')
    for op in intf.operations:
        args = ', '.join(f'InObject(desc::{p.type.name}, held::Remotable({p.name}))' if p.kind == 'class'
                         else f'soap::In({p.name})' for p in op.params)
        o.append(f'  {signature(nm, op)} override {{\n'
                 f'    return std::unique_ptr<{op.result.name}>(static_cast<{op.result.name}*>(Call({op.slot}, {{{args}}})));\n  }}')
    o.append('\nprivate:')
    o.append('  soap::TRemotable* Call(size_t slot, std::initializer_list<soap::CallArg> args) {\n'
             f'    return soap::InvokeOperation(rio_, k{intf.name}Operations[slot], args).release();\n  }}')
    o.append('  soap::THTTPRIO rio_;\n};\n')
    o.append('}  // namespace\n')
    o.append(f'const soap::InterfaceDecl& {intf.name}Decl() {{\n'
             f'  static const soap::InterfaceDecl decl = soap::MakeInterfaceDecl(k{intf.name});\n  return decl;\n}}\n')
    o.append(f'void Register{intf.name}Interface(soap::TInvokableClassRegistry& invokables) {{\n'
             f'  soap::RegisterInterfaceTable(k{intf.name}, {intf.name}Decl(), invokables);\n}}\n')
    o.append(f'void Register{intf.name}Interface() {{ Register{intf.name}Interface(soap::InvRegistry()); }}\n')
    o.append(f'std::unique_ptr<{intf.name}> Get{intf.name}(const std::string& address,\n'
             f'    std::shared_ptr<soap::HttpTransport> transport) {{\n'
             f'  // The service\'s address is the caller\'s to give: there is no default.\n'
             f'  if (address.empty()) throw soap::ESOAPHTTPException("No address was given for the service {intf.name}");\n'
             f'  return std::make_unique<{intf.name}Proxy>(soap::THTTPRIO({intf.name}Decl(), address, std::move(transport)));\n}}\n')
    o.append(f'}}  // namespace {d.cpp_namespace}')
    return '\n'.join(o) + '\n'


def outputs(d):
    files = {d.output + '.h': lambda: gen_umbrella(d),
             d.output + '_Declarations.h': lambda: gen_declarations(d)}
    for unit in d.units:
        files[f'{d.output}_{unit}.h'] = (lambda u: lambda: gen_unit_header(d, u))(unit)
        files[f'{d.output}_{unit}.cpp'] = (lambda u: lambda: gen_unit(d, u))(unit)
    files[d.output + '_Registration.cpp'] = lambda: gen_registration(d)
    if d.interface:
        files[d.output + '_Interface.h'] = lambda: gen_interface_header(d)
        files[d.output + '_Interface.cpp'] = lambda: gen_interface(d)
    return files


# The build compiles the unit sources in groups (one file of the compiler per
# group), so that the standard and SOAP headers are read once per group
# rather than once per unit, while no group grows into one slow file. A
# unit's weight is what its source costs to compile, roughly, as measured on
# the load service's units one by one: a few per class (constructor,
# destructor, vtable, description), one per simple member, a few more per
# object or array member. A unit's source reads its own header and the SOAP
# layer's (about 1.7 s of a group), so four groups of the load service's
# 3941 came out cheaper than five, none near 30 s.
GROUP_WEIGHT = 1000


def unit_weight(d, unit):
    cs = [x for x in unit_decls(d, unit) if isinstance(x, ClassDecl)]
    cost = {'class': 3, 'array': 3}
    return 4 * len(cs) + sum(cost.get(m.kind, 1) for c in cs for m in c.members)


def compile_groups(d):
    """The unit sources in consecutive groups of about GROUP_WEIGHT, the
    heaviest group as light as it can be; the registration source joins the
    last, and the interface's source, if any, follows alone."""
    weights = [unit_weight(d, u) for u in d.units]
    count = min(len(weights), max(1, round(sum(weights) / GROUP_WEIGHT)))
    # best[k][i]: (heaviest group, cuts) splitting the first i units into k groups
    best = [[(0, [])] + [(float('inf'), [])] * len(weights)]
    for k in range(1, count + 1):
        row = [(float('inf'), [])] * (len(weights) + 1)
        for i in range(k, len(weights) + 1):
            for j in range(k - 1, i):
                heaviest = max(best[k - 1][j][0], sum(weights[j:i]))
                if heaviest < row[i][0]:
                    row[i] = (heaviest, best[k - 1][j][1] + [j])
        best.append(row)
    cuts = best[count][len(weights)][1][1:] + [len(weights)]
    groups, start = [], 0
    for end in cuts:
        groups.append([f'{d.output}_{u}.cpp' for u in d.units[start:end]])
        start = end
    groups[-1].append(d.output + '_Registration.cpp')
    if d.interface:
        # A group of its own: in the last group it would share the headers
        # that group reads, but take that group near the slow file it must
        # not become.
        groups.append([d.output + '_Interface.cpp'])
    return groups


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def main(argv):
    if len(argv) not in (3, 4) or (len(argv) == 4 and argv[3] not in ('--list', '--groups')):
        print(__doc__.split('\n\n')[1], file=sys.stderr)
        return 2
    try:
        d = parse(argv[1])
        resolve(d)
        check_totals(d)
        check_interface(d)
    except DescriptionError as e:
        print(f'error: {e}', file=sys.stderr)
        return 1
    files = outputs(d)
    if len(argv) == 4 and argv[3] == '--groups':
        print(';'.join(f'{i}:{os.path.join(argv[2], f)}' for i, g in enumerate(compile_groups(d), 1) for f in g))
        return 0
    if len(argv) == 4:
        print(';'.join(os.path.join(argv[2], f) for f in files))
        return 0
    for rel, make in files.items():
        write_if_changed(os.path.join(argv[2], rel), make())
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
