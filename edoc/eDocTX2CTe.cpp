// The CT-e's TX2 text: its groups in the layout's order from the CT-e tag
// queries, the e-mail line of the taker's invoicing addresses, the stored
// copy of the text, and the check of vehicle and ICMS data that decides
// whether a CT-e is sent at all.
#include "edoc/HashCSRT.h"
#include "edoc/RotinasManager.h"
#include "edoc/TX2.h"
#include "edoc/TX2CTeSql.h"
#include "edoc/eDoc.h"
#include "platform/core/Text.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

// A tag query of this build, opened for one id.
void AbreTags(db::TQuery& q, const char* nome, const std::string& sql, const char* parametro, double id) {
  // The parameter's name is passed in because the complement components are looked up by
  // ID_CTE_COMPLEMENTO, while the other callers here bind ID_CTE.
  consulta::Abre(q, nome, sql, [&](db::TQuery& c) { c.ParamByName(parametro).SetAsFloat(id); });
}

// Each row of the query as one group: the opening line, its tags, the
// closing line; at most `limite` rows (0: all).
void Grupos(core::TStringList& linhas, const char* nome, const char* sql, double id_cte, const std::string& grupo,
            int limite = 0) {
  db::TQuery q;
  AbreTags(q, nome, sql, "ID_CTE", id_cte);
  // Counts the rows written, so with a limit of 4 and six rows the loop stops after the fourth. A
  // query without rows adds nothing, not even an empty pair of opening and closing lines.
  int n = 0;
  for (; !q.Eof() && (limite == 0 || n < limite); q.Next(), ++n) {
    linhas.Add("incluir" + grupo);
    adicionarTagsTX2(linhas, q);
    linhas.Add("salvar" + grupo);
  }
}

// A column the query does not have counts as empty, just like NULL or blanks. A zero such as
// "0.00" is not empty, which is why validarTagsCTe tests the reduction rate for it separately.
bool Vazio(const db::TDataSet& q, const char* campo) {
  const db::TField* f = q.FindField(campo);
  return !f || f->IsNull() || core::Trim(f->AsString()).empty();
}

// Limits the vehicles written in both forms, ObsCont and veic. Drivers have no limit, and
// validarTagsCTe checks each vehicle the query returns, also those beyond the fourth.
const int kMaximoVeiculos = 4;

}  // namespace

// Rebuilds the text from nothing; the order of the calls below is the order of the groups in the
// text, so moving a call changes the layout. The old text is cleared first, so when the missing
// key raises, cte.CTe is left empty and nothing is stored.
void TF_eDoc::montarTX2CTe(TCTe& cte) {
  cte.CTe.Clear();
  const double id = cte.id_cte;
  std::string versao, tipo, servico;
  {
    db::TQuery layout;
    AbreTags(layout, "Q_CTeLayout", sqlcte::Q_CTeLayout, "ID_CTE", id);
    if (!layout.IsEmpty()) {
      versao = core::Trim(layout.FieldByName("VERSAO_MODAL").AsString());
      tipo = layout.FieldByName("TIPO_CTE").AsString();
      servico = layout.FieldByName("TIPO_SERVICO").AsString();
    }
  }
  const bool novo = versao == "3.00" || versao == "4.00";
  // Types 0 and 3 get the cargo, vehicle and driver groups, type 1 gets the complement groups, and
  // type 2 gets neither. If the layout query finds no row, the three texts stay empty and both
  // flags are false.
  const bool normal = tipo == "0" || tipo == "3";

  core::Variant hash = core::Variant::Null();
  // The hash is a parameter of the main tag query, so the key has to be read by a query of its own
  // before that one opens. With the setting off or the key blank, the hash stays null and NULL is
  // bound.
  if (ParametrosEmpresa().envia_hash_resp_tecnico == 1) {
    db::TQuery q;
    consulta::Prepara(q, "Q_ChaveCTe", "SELECT CHAVE_ACESSO FROM KORVA_FIS.CTE WHERE ID_CTE = :ID_CTE");
    q.ParamByName("ID_CTE").SetAsFloat(id);
    q.Open();
    std::string chave = q.IsEmpty() ? std::string() : core::Trim(q.FieldByName("CHAVE_ACESSO").AsString());
    if (!chave.empty()) hash = core::Variant(hashCSRT(CSRTConfigurado(), chave));
  }
  db::TQuery tags;
  consulta::Prepara(tags, "Q_TagsCTe", sqlcte::Q_TagsCTe());
  tags.ParamByName("ID_CTE").SetAsFloat(id);
  if (hash.IsNull())
    tags.ParamByName("hashCSRT").Clear();
  else
    tags.ParamByName("hashCSRT").SetAsString(hash.AsString());
  tags.Open();
  // The key follows a three-letter prefix in ID_3, so the copy starts at the fourth character and
  // takes the 44 digits.
  std::string chave = tags.IsEmpty() ? std::string() : core::Copy(tags.FieldByName("ID_3").AsString(), 4, 44);
  if (core::Trim(chave).empty()) throw core::Exception("Atenção! A Chave de acesso não foi gerada corretamente!");
  cte.chave_acesso = chave;

  cte.CTe.Add("incluirCTe");
  adicionarTagsTX2(cte.CTe, tags);
  cte.CTe.Add("salvarCTe");
  tags.Close();

  montarDocumentosTX2CTe(cte);
  // A complement CT-e is left out here because its components are written as compComp further
  // down.
  if (tipo != "1") Grupos(cte.CTe, "Q_TagsCTeCompPrest", sqlcte::Q_TagsCTeCompPrest, id, "Comp");
  if (normal) Grupos(cte.CTe, "Q_TagsCTeCarga", sqlcte::Q_TagsCTeCarga, id, "infQ");
  if (normal && !novo) Grupos(cte.CTe, "Q_TagsCTeSeguro", sqlcte::Q_TagsCTeSeguro, id, "seg");
  {
    db::TQuery emissor;
    AbreTags(emissor, "Q_CTeDocAnteeriorEmissor", sqlcte::Q_CTeDocAnteeriorEmissor, "ID_CTE", id);
    // Opens at most one emiDocAnt group. The earlier documents are written before its closing
    // line, so they are nested in it.
    if (!emissor.IsEmpty()) {
      cte.CTe.Add("incluiremiDocAnt");
      adicionarTagsTX2(cte.CTe, emissor);
      Grupos(cte.CTe, "Q_CteDocAnterior", sqlcte::Q_CteDocAnterior, id, "idDocAntEle");
      cte.CTe.Add("salvaremiDocAnt");
    }
  }
  if (servico == "4")
    Grupos(cte.CTe, "Q_TagsCTeDocMultimodal", sqlcte::Q_TagsCTeDocMultimodal, id, "infCTeMultimodal");
  if (tipo == "1") {
    db::TQuery complementos;
    AbreTags(complementos, "Q_TagsCTeComplemento", sqlcte::Q_TagsCTeComplemento, "ID_CTE", id);
    for (; !complementos.Eof(); complementos.Next()) {
      cte.CTe.Add("incluirinfCTeComp");
      adicionarTagsTX2(cte.CTe, complementos);
      cte.CTe.Add("salvarinfCTeComp");
      // The infCTeComp group is already closed here, so the compComp groups follow it and are not
      // nested in it. A row without a positive complement id has no components to look up.
      double complemento = complementos.FieldByName("ID_CTE_COMPLEMENTO").AsFloat();
      if (complemento <= 0) continue;
      db::TQuery componentes;
      AbreTags(componentes, "Q_TagsCTeComplementoCompPrest", sqlcte::Q_TagsCTeComplementoCompPrest,
               "ID_CTE_COMPLEMENTO", complemento);
      for (; !componentes.Eof(); componentes.Next()) {
        cte.CTe.Add("incluircompComp");
        adicionarTagsTX2(cte.CTe, componentes);
        cte.CTe.Add("salvarcompComp");
      }
    }
  }
  if (normal && !novo) Grupos(cte.CTe, "Q_TagsCTeValePedagio", sqlcte::Q_TagsCTeValePedagio, id, "valePed");
  if (normal) {
    // Modal versions 3.00 and 4.00 carry vehicles and drivers as ObsCont observations; older ones
    // use the veic and moto groups.
    if (novo) {
      Grupos(cte.CTe, "Q_TagsCTeVeiculos", sqlcte::Q_TagsCTeVeiculosObs, id, "ObsCont", kMaximoVeiculos);
      Grupos(cte.CTe, "Q_TagsCTeMotoristas", sqlcte::Q_TagsCTeMotoristasObs, id, "ObsCont");
    } else {
      Grupos(cte.CTe, "Q_TagsCTeVeiculos", sqlcte::Q_TagsCTeVeiculos, id, "veic", kMaximoVeiculos);
      Grupos(cte.CTe, "Q_TagsCTeMotoristas", sqlcte::Q_TagsCTeMotoristas, id, "moto");
    }
  }

  std::string enderecos;
  {
    db::TQuery email;
    AbreTags(email, "Q_EnvEmail", sqlcte::Q_EnvEmail, "ID_CTE", id);
    for (; !email.Eof(); email.Next()) {
      std::string endereco = core::Trim(email.FieldByName("EMAIL").AsString());
      // A party without an address is reported in the log and skipped; the send is not stopped.
      // The comma goes in only before a second address, so a skipped row leaves no stray comma.
      if (endereco.empty()) {
        const std::string papel = email.FieldByName("PAPEL").AsString();
        exibirLog("Email não enviado ao " + papel, ui::clRed);
        exibirLog("Informe o email do tipo Faturamento no cadastro de Entidade - Aba \"Email\"", ui::clRed);
        exibirLog(papel + ": " + email.FieldByName("ID_ENTIDADE").AsString() + " - " +
                      email.FieldByName("NOME").AsString(),
                  ui::clRed);
        continue;
      }
      if (!enderecos.empty()) enderecos += ",";
      enderecos += endereco;
    }
  }
  // Written even when no address was found. It must precede gravarTX2CTe so that the stored copy
  // contains it.
  cte.CTe.Add("emaildestinatario=" + enderecos);
  gravarTX2CTe(cte);
}

void TF_eDoc::gravarTX2CTe(const TCTe& cte) {
  try {
    db::TQuery q;
    // The block commits by itself, so any other pending change in the same database session is
    // committed with it.
    consulta::Prepara(q, "Q_GravaTX2CTe",
        "BEGIN\n"
        "  UPDATE KORVA_FIS.CTE\n"
        "     SET ARQUIVO_TX2 = :ARQUIVO_TX2\n"
        "   WHERE ID_CTE = :ID_CTE;\n"
        "  COMMIT;\n"
        "END;");
    q.ParamByName("ARQUIVO_TX2").SetAsMemo(TextoTX2(cte.CTe));
    q.ParamByName("ID_CTE").SetAsInteger(cte.id_cte);
    q.ExecSQL();
  } catch (const core::EAbort&) {
    // An abort is passed on; its handler must stand before the general one, which swallows the
    // failure.
    throw;
  } catch (const std::exception&) {
    // The stored copy is a convenience: the send goes on without it.
  }
}

// Collects all errors instead of stopping at the first, so the user sees the full list in one run.
// A CT-e without a vehicle only gets a log line, which leaves the result unchanged.
bool TF_eDoc::validarTagsCTe(const std::string& rotulo, int32_t id_cte) {
  bool ok = true;
  auto erro = [&](const std::string& texto) {
    // The blank separator line is logged only while ok is still true, so this test must come
    // before ok is set to false.
    if (ok) exibirLog("", ui::clRed);
    ok = false;
    exibirLog("ERRO TAG CTe " + rotulo + texto, ui::clRed);
  };
  {
    db::TQuery veiculos;
    AbreTags(veiculos, "Q_TagsCTeVeiculos", sqlcte::Q_TagsCTeVeiculos, "ID_CTE", id_cte);
    if (veiculos.IsEmpty())
      exibirLog("ERRO CTE: " + rotulo + ". É necessário informar um veículo.", ui::clBlack);
    for (; !veiculos.Eof(); veiculos.Next()) {
      const std::string placa = veiculos.FieldByName("PLACA_334").AsString();
      // Measures the length of the text, not the number: "100000" passes and "1000000" is an
      // error.
      if (core::Length(veiculos.FieldByName("CAPKG_336").AsString()) > 6)
        erro(".O campo Capacidade (KG) do Veículo " + placa + " ultrapassou 6 caracteres.");
      if (!validarUF(veiculos.FieldByName("UF_342").AsString()))
        erro(".O campo UF Placa do Veículo " + placa + " está incorreto.");
      if (!validarUF(veiculos.FieldByName("UF_349").AsString()))
        erro(".O campo UF do Proprietário do Veículo " + placa + " está incorreto.");
    }
  }
  db::TQuery tags;
  consulta::Prepara(tags, "Q_TagsCTe", sqlcte::Q_TagsCTe());
  tags.ParamByName("ID_CTE").SetAsInteger(id_cte);
  tags.ParamByName("hashCSRT").Clear();
  tags.Open();
  // Without a tag row there is no ICMS data to check, so the verdict on the vehicles stands.
  if (tags.IsEmpty()) return ok;
  const std::string base = ".O campo Base de Cálculo ICMS deverá ser preenchido.";
  const std::string aliquota = ".O campo Alíquota ICMS deverá ser preenchido.";
  const std::string valor = ".O campo Valor Imposto ICMS deverá ser preenchido.";
  // Each of the three ICMS groups is checked only if its CST is filled, so a CT-e that fills none
  // of them raises no ICMS error.
  if (!Vazio(tags, "CST_609")) {
    if (Vazio(tags, "VBC_610")) erro(base);
    if (Vazio(tags, "PICMS_611")) erro(aliquota);
    if (Vazio(tags, "VICMS_612")) erro(valor);
  }
  if (!Vazio(tags, "CST_613")) {
    if (Vazio(tags, "PREDBC_614") || core::Trim(tags.FieldByName("PREDBC_614").AsString()) == "0.00")
      erro(".O campo Alíquota Redução ICMS deverá ser preenchido.");
    if (Vazio(tags, "VBC_615")) erro(base);
    if (Vazio(tags, "PICMS_616")) erro(aliquota);
    if (Vazio(tags, "VICMS_617")) erro(valor);
  }
  if (!Vazio(tags, "CST_619")) {
    if (Vazio(tags, "VBCSTRET_620")) erro(base);
    if (Vazio(tags, "VICMSSTRET_621")) erro(valor);
    if (Vazio(tags, "PICMSSTRET_622")) erro(aliquota);
  }
  return ok;
}

}  // namespace nf::edoc
