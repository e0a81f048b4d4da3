// The header editor's routines that the item editors call on it.
#include <cfenv>
#include <cmath>

#include "invoices/NotasFiscaisDetalhe.h"
#include "invoices/NotasFiscaisDetalheSql.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::notas {

// Rounds values, runs the ICMS and taxation SQL, and makes the checks that the item editors need
// from the header form. The calculations are done by the database: these methods fill parameters,
// execute, and read back or reopen what the form shows. The ICMS procedure, the taxation list and
// the unit query are members of the form, so their state outlives a call, while the other checks
// use a local query that goes with the call. Of the checks, validaNCM stops its caller with an
// abort, validaUnidadeMedida warns and returns, and the others return their answer.
double TF_NotasFiscaisDetalhe::ArredondaValores(double Vr, uint8_t Casas) {
  // The power in single precision, the product in extended precision,
  // rounded half to even.
  float potencia = std::pow(10.0f, static_cast<float>(Casas));
  // The product keeps the extra precision until it is rounded. With Vr 0.125 and Casas 2 it is
  // exactly 12.5, which goes to the even 12 and gives 0.12; 0.375 gives 37.5, then 38 and 0.38.
  // The half-to-even rule is that of the default floating-point rounding mode, which nearbyintl
  // follows.
  long double produto = static_cast<long double>(potencia) * static_cast<long double>(Vr);
  return static_cast<double>(std::nearbyintl(produto) / static_cast<long double>(potencia));
}

// The six reference parameters go both ways: their values on entry are sent to the procedure with
// the rest, and its answers then replace them. Callers must therefore set them before the call.
void TF_NotasFiscaisDetalhe::CalculoIcms(double p_descontos, double p_valor_mercadoria, double p_total_produtos,
                                         double p_despesas_acessorias_nota, double p_valor_frete,
                                         double p_valor_ipi, double p_tipo_tributacao_icms, bool p_atualiza_base,
                                         bool p_atualiza_valor_imposto, double& p_aliquota_icms,
                                         double& p_reducao_icms, double& p_base_calculo_icms,
                                         double& p_valor_desconto, double& p_despesas_acessorias_item,
                                         double& p_valor_icms_nfe) {
  db::TStoredProc& sp = SP_CalculoIcms;
  const std::pair<const char*, double> valores[] = {
      {"p_descontos", p_descontos},
      {"p_valor_mercadoria", p_valor_mercadoria},
      {"p_total_produtos", p_total_produtos},
      {"p_despesas_acessorias_nota", p_despesas_acessorias_nota},
      {"p_valor_frete", p_valor_frete},
      {"p_valor_ipi", p_valor_ipi},
      {"p_tipo_tributacao_icms", p_tipo_tributacao_icms},
      {"p_aliquota_icms", p_aliquota_icms},
      {"p_reducao_icms", p_reducao_icms},
      {"p_base_calculo_icms", p_base_calculo_icms},
      {"p_valor_desconto", p_valor_desconto},
      {"p_despesas_acessorias_item", p_despesas_acessorias_item},
      {"p_valor_icms_nfe", p_valor_icms_nfe},
      {"p_atualiza_base", p_atualiza_base ? 1.0 : 0.0},
      {"p_atualiza_valor_imposto", p_atualiza_valor_imposto ? 1.0 : 0.0},
      {"p_transferencia_icms", NFE_transferencia_icms},
  };
  // Every parameter travels as a float, the two flags as 1 or 0. The ICMS transfer value is not an
  // argument but comes from the form's own state.
  for (const auto& [nome, valor] : valores) sp.ParamByName(nome).SetAsFloat(valor);
  sp.ExecProc();
  // The answers are copied after ExecProc has returned, so when it raises, the caller's variables
  // keep what they held.
  p_aliquota_icms = sp.ParamByName("p_aliquota_icms").AsFloat();
  p_base_calculo_icms = sp.ParamByName("p_base_calculo_icms").AsFloat();
  p_valor_icms_nfe = sp.ParamByName("p_valor_icms_nfe").AsFloat();
  p_despesas_acessorias_item = sp.ParamByName("p_despesas_acessorias_item").AsFloat();
  p_reducao_icms = sp.ParamByName("p_reducao_icms").AsFloat();
  p_valor_desconto = sp.ParamByName("p_valor_desconto").AsFloat();
}

// Runs the generation for the given invoice and then reopens the taxation list. The list is
// filtered by the key of the MainTable row, not by the argument, and the unnamed parameters play
// no part.
void TF_NotasFiscaisDetalhe::GerarTributacao(double sequencial_nota, const std::string&, double, double) {
  auto reabre = [this] {
    Q_Tributacao_Saida.Close();
    Q_Tributacao_Saida.ParamByName("sequencial_nota_saida")
        .SetAsFloat(MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat());
    Q_Tributacao_Saida.Open();
  };
  try {
    db::TQuery q;
    consulta::Prepara(q, "Q_GeraTributacao", sql::GeraTributacao);
    q.ParamByName("p_sequencial_nota_saida").SetAsFloat(sequencial_nota);
    q.ExecSQL();
  } catch (...) {
    // The list is reopened on failure too, so the form is not left with the rows read before the
    // attempt; the error then goes on to the caller.
    reabre();
    throw;
  }
  reabre();
}

void TF_NotasFiscaisDetalhe::validaNCM(const std::string& NCM) {
  db::TQuery q;
  consulta::Prepara(q, "Q_ValidaNCM", sql::ValidaNCM);
  q.ParamByName("ncm").SetAsString(NCM);
  // An empty code is refused without a trip to the database, and the test below then stops before
  // asking a query that was not opened.
  if (!NCM.empty()) q.Open();
  if (NCM.empty() || q.IsEmpty()) {
    ui::MessageDlg("NCM desconhecido! Favor informar um NCM que já esteja no cadastro de Classificação Fiscal!",
                   ui::TMsgDlgType::mtError, ui::mbOK);
    // The user has already seen the message, so the abort just ends the caller's operation.
    throw core::EAbort();
  }
}

// A warning and not a refusal: the codes of the items left out are joined with ";" and shown, and
// the caller goes on. With no such item nothing is shown.
void TF_NotasFiscaisDetalhe::validaUnidadeMedida(double ID_NOTA_DEVOLUCAO) {
  QValidarUNMedida.Close();
  QValidarUNMedida.ParamByName("ID_NOTA_DEVOLUCAO").SetAsFloat(ID_NOTA_DEVOLUCAO);
  QValidarUNMedida.Open();
  std::string codigos;
  for (QValidarUNMedida.First(); !QValidarUNMedida.Eof(); QValidarUNMedida.Next())
    codigos += (codigos.empty() ? "" : ";") + QValidarUNMedida.FieldByName("CODIGO_MATERIAL").AsString();
  // The cap is in bytes of the joined text, separators included.
  if (codigos.size() > 200) codigos.resize(200);
  if (!codigos.empty())
    ui::MessageDlg("Os item(s) " + codigos + " não serão listados, pois a unidade de medida no cadastro de material " +
                       "diverge da unidade de medida no cadastro de produto!",
                   ui::TMsgDlgType::mtError, ui::mbOK);
}

// Answers "O" or "N" from two columns of the PIS/COFINS situation, looked up among the rows with
// OPERACAO 'S'. An empty code is "N" without a lookup.
std::string TF_NotasFiscaisDetalhe::obrigaNaturezaReceitaNTributada(const std::string& codigoSituacaoPisCofins) {
  if (codigoSituacaoPisCofins.empty()) return "N";
  auto campo = [&](const char* coluna) {
    return RetornaValorCampo("KORVA_FIS.situacao_tributaria_pis_cofins", coluna, "CODIGO_SITUACAO_PIS_COFINS",
                             "OPERACAO = 'S'", core::Variant(codigoSituacaoPisCofins));
  };
  core::Variant tipo = campo("CODIGO_TIPO_TRIBUTACAO");
  core::Variant zero = campo("TRIBUTADO_ALIQUOTA_ZERO");
  // A null or empty column counts as 0, so a situation that yields no value ends in "N".
  int64_t t = tipo.IsNullOrEmpty() ? 0 : tipo.AsInteger();
  int64_t z = zero.IsNullOrEmpty() ? 0 : zero.AsInteger();
  // Type 1 with the zero-rate flag 1 gives "O", type 1 with the flag 0 gives "N", and type 2 gives
  // "O" whatever the flag.
  return (t == 1 && z == 1) || t == 2 ? "O" : "N";
}

// Permission needs a row whose ALTERAR_VALOR_NOTA is 1; no row, a null or another number denies
// it.
bool TF_NotasFiscaisDetalhe::Usuario_Autorizado_Alterar_Notas() {
  db::TQuery q;
  consulta::Prepara(q, "Q_UsuarioAlteraNotas", sql::UsuarioAlteraNotas);
  q.Open();
  return !q.IsEmpty() && !q.FieldByName("ALTERAR_VALOR_NOTA").IsNull() &&
         q.FieldByName("ALTERAR_VALOR_NOTA").AsInteger() == 1;
}

}  // namespace nf::notas
