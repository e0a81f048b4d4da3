// The host database's objects that the document manager's queries and
// blocks call, as the embedded database emulates them:
//   KORVA.SO_NUMERO                     the digits of a text
//   KORVA_NFE.DESCRICAO_SITUACAO        the description of a state letter of
//                                       a document or of an invoice
//   KORVA_NFE.PKG_NOTA_FISCAL.SETARFORMAEMISSAO
//                                       the emission mode and its reason on
//                                       the invoice, and the mode in its
//                                       access key (position 35, with the
//                                       check digit again)
//   KORVA_NFE.PKG_NOTA_FISCAL.VALIDAREGRATRANSPORTADORA
//                                       refuses (ORA-20001) an invoice whose
//                                       freight is by the issuer or the
//                                       recipient (modality 0 or 1) and that
//                                       has no carrier
//   KORVA_NFE.PKG_NOTA_FISCAL.DENEGAR_NFE_FACADE
//                                       the invoice denied: 'G', and its
//                                       outgoing note 'R'
//   KORVA_PDV.DATAVIGENCIANOTATECNICA   the start of a technical note for a
//                                       company, model, version and
//                                       environment letter (Null: none)
//   KORVA_FRO.PKG_EQUIPAMENTO.UF_PLACA  the state of a registered plate
#include "host/EmulationEdoc.h"

#include <cmath>
#include <string>

#include "platform/db/Backend.h"
#include "host/EmulationApoio.h"
#include "platform/db/HostObjects.h"

namespace host::emulation {

namespace {

// The access key with the emission mode at position 35 and its check digit
// (modulo 11 over the first 43 digits, weights 2 to 9 from the right).
std::string ChaveComForma(std::string chave, int forma) {
  if (chave.size() != 44 || forma < 0 || forma > 9) return chave;
  chave[34] = static_cast<char>('0' + forma);
  int soma = 0, peso = 2;
  for (int i = 42; i >= 0; --i) {
    if (chave[i] < '0' || chave[i] > '9') return chave;
    soma += (chave[i] - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  int dv = 11 - soma % 11;
  chave[43] = static_cast<char>('0' + (dv >= 10 ? 0 : dv));
  return chave;
}

}  // namespace

void RegisterEdocObjects() {
  auto& h = db::HostObjects::Instance();
  // Null for Null and for a text without digits (Oracle's empty string).
  h.RegisterFunction("KORVA.SO_NUMERO", [](db::HostCall& call) {
    if (call.args.empty() || call.args[0].IsNull()) return core::Variant::Null();
    std::string digits;
    for (char c : call.args[0].AsString())
      if (c >= '0' && c <= '9') digits += c;
    if (digits.empty()) return core::Variant::Null();
    return core::Variant(digits);
  });
  // (letter, kind): the letters of the NF-e, CT-e and MDF-e rows (kind "NF",
  // also when no kind is given) or of the outgoing invoices (kind "NS");
  // Null for any other value.
  h.RegisterFunction("KORVA_NFE.DESCRICAO_SITUACAO", [](db::HostCall& call) {
    core::Variant v = Arg(call, 0);
    if (v.IsNullOrEmpty()) return core::Variant::Null();
    using Descricoes = std::vector<std::pair<std::string, std::string>>;
    static const Descricoes documentos = {
        {"D", "Digitação"}, {"P", "Processamento"}, {"A", "Autorizada"}, {"C", "Cancelada"},
        {"G", "Denegada"},  {"E", "Encerrada"},     {"T", "Contingência"}};
    static const Descricoes notas = {{"G", "Em Emissão"}, {"I", "Emitida"},     {"C", "Cancelada"},
                                     {"R", "Denegada"},   {"D", "Divergência"}, {"P", "Pendente"}};
    core::Variant tipo = Arg(call, 1);
    bool nota = !tipo.IsNullOrEmpty() && tipo.AsString() == "NS";
    std::string letra = v.AsString();
    for (const auto& [l, d] : nota ? notas : documentos)
      if (letra == l) return core::Variant(d);
    return core::Variant::Null();
  });
  h.RegisterProcedure("KORVA_NFE.PKG_NOTA_FISCAL.SETARFORMAEMISSAO", [](db::HostCall& call) {
    core::Variant forma = Arg(call, 1);
    core::Variant chave = Um(call.session, "SELECT CHAVE_ACESSO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :I",
                             {db::Bind{"I", Arg(call, 0)}});
    core::Variant nova = chave.IsNullOrEmpty() || forma.IsNullOrEmpty()
                             ? chave
                             : core::Variant(ChaveComForma(chave.AsString(), forma.AsInteger()));
    std::vector<db::Bind> binds{db::Bind{"F", forma}, db::Bind{"J", Arg(call, 2)}, db::Bind{"C", nova},
                                db::Bind{"I", Arg(call, 0)}};
    call.session.Execute(
        "UPDATE KORVA_NFE.NOTA_FISCAL SET FORMA_EMISSAO = :F, JUSTIFICATIVA_CONTINGENCIA = :J, CHAVE_ACESSO = :C "
        "WHERE ID_NOTA_FISCAL = :I",
        binds);
  });
  h.RegisterProcedure("KORVA_NFE.PKG_NOTA_FISCAL.VALIDAREGRATRANSPORTADORA", [](db::HostCall& call) {
    core::Variant falta = Um(call.session,
                             "SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :I "
                             "AND NVL(MODALIDADE_FRETE, 9) IN (0, 1) AND ID_TRANSPORTADORA IS NULL",
                             {db::Bind{"I", Arg(call, 0)}});
    if (!falta.IsNull() && falta.AsInteger() > 0)
      throw db::EOracleError(20001, "ORA-20001: Transportadora não informada para a modalidade de frete da nota");
  });
  h.RegisterProcedure("KORVA_NFE.PKG_NOTA_FISCAL.DENEGAR_NFE_FACADE", [](db::HostCall& call) {
    std::vector<db::Bind> b1{db::Bind{"I", Arg(call, 0)}};
    call.session.Execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'G' WHERE ID_NOTA_FISCAL = :I", b1);
    std::vector<db::Bind> b2{db::Bind{"I", Arg(call, 0)}};
    call.session.Execute(
        "UPDATE KORVA_MAT.NOTA_SAIDA SET STATUS = 'R' WHERE SEQUENCIAL_NOTA_SAIDA = "
        "(SELECT SEQUENCIAL_NOTA FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :I)",
        b2);
  });
  // The version compares as a number, whether it comes as a number or as a
  // text ("1.00", "1,00").
  h.RegisterFunction("KORVA_PDV.DATAVIGENCIANOTATECNICA", [](db::HostCall& call) {
    std::vector<db::Bind> binds{db::Bind{"N", Arg(call, 0)}, db::Bind{"E", Arg(call, 1)}, db::Bind{"M", Arg(call, 2)},
                                db::Bind{"A", Arg(call, 4)}};
    db::StatementResult r = call.session.Execute(
        "SELECT VERSAO, DATA_VIGENCIA FROM KORVA_PDV.NOTA_TECNICA WHERE CODIGO_NOTA = :N "
        "AND MODELO = :M AND AMBIENTE = :A AND (CODIGO_EMPRESA IS NULL OR CODIGO_EMPRESA = :E) "
        "ORDER BY DATA_VIGENCIA",
        binds);
    auto numero = [](const core::Variant& v) {
      if (v.IsNullOrEmpty()) return -1.0;
      std::string t = v.AsString();
      for (char& c : t)
        if (c == ',') c = '.';
      try {
        return std::stod(t);
      } catch (...) {
        return -1.0;
      }
    };
    double versao = numero(Arg(call, 3));
    for (const auto& linha : r.rows)
      if (linha.size() == 2 && std::abs(numero(linha[0]) - versao) < 1e-9) return linha[1];
    return core::Variant::Null();
  });
  h.RegisterFunction("KORVA_FRO.PKG_EQUIPAMENTO.UF_PLACA", [](db::HostCall& call) {
    return Um(call.session,
              "SELECT MIN(UF) FROM KORVA_FRO.EQUIPAMENTO "
              "WHERE REPLACE(REPLACE(UPPER(PLACA), '-', ''), ' ', '') = :P",
              {db::Bind{"P", Arg(call, 0)}});
  });
}

}  // namespace host::emulation
