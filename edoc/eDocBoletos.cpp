// The bank slips of the billed outgoing invoices after an issue. The
// remittance type of the receivables' default charge account picks the road:
//   "SM" (or none)  the bank-slip screen generates the slips and queues their
//                   e-mail notices, after the homologation check of every
//                   charge account involved
//   "PM", "PA"      the slips are registered at the boleto-registration
//                   service, then read back and printed
//   anything else   no slip
// Both services are reached through ServicosBoletos().
//
// Key lists of one run: 7 the authorised NF-e, 9 the outgoing notes to charge
// (on the load-list tab: every note of the load lists of the grid), 10 the
// receivables of the current NF-e, 12 the receivables to read back, 13 the
// load lists of the grid.
#include "edoc/eDoc.h"
#include "edoc/eDocPosEmissaoSql.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

using consulta::Reabre;
using consulta::Numero;

}  // namespace

void TF_eDoc::gerenciarBoletosNFe(db::TQuery& selecao) {
  Reabre(selecao);
  std::string tipo = retornarTipoRemessa();
  if (tipo == "SM") {
    selecao.First();
    bool temLinha = !selecao.IsEmpty() && !core::Trim(selecao.FieldByName("LINHA_DIGITAVEL").AsString()).empty();
    gerarBoletosNFe(selecao, temLinha ? TOperacaoBoleto::opReenviar : TOperacaoBoleto::opEnviar);
  } else if (tipo == "PM" || tipo == "PA") {
    registrarBoletosPlugBoleto();
  }
}

void TF_eDoc::gerarBoletosNFe(db::TQuery& selecao, TOperacaoBoleto operacao) {
  try {
    LimpaClausulaIn(7);
    for (selecao.First(); !selecao.Eof(); selecao.Next())
      if (selecao.FieldByName("SITUACAO").AsString().rfind("A", 0) == 0)
        InsereClausulaIn(7, selecao.FieldByName("ID_NOTA_FISCAL").Value());
    // What an earlier run left under key 9 is not this run's to charge.
    LimpaClausulaIn(9);
    Reabre(Q_Documentos_Financeiros);
    int cobradas = 0;
    for (Q_Documentos_Financeiros.First(); !Q_Documentos_Financeiros.Eof(); Q_Documentos_Financeiros.Next()) {
      if (Q_Documentos_Financeiros.FieldByName("DUPLICATA").AsString() == "S") continue;
      InsereClausulaIn(9, Q_Documentos_Financeiros.FieldByName("SEQUENCIAL_NOTA_SAIDA").Value());
      ++cobradas;
    }
    std::string tipo = retornarTipoRemessa();
    if (tipo != "SM" || cobradas == 0) return;
    std::unique_ptr<IImpressaoBoleto> tela = ServicosBoletos().CriarImpressaoBoleto();
    core::ScopeGuard fim([&tela] {
      LimpaClausulaIn(7);
      LimpaClausulaIn(9);
      tela.reset();
    });
    tela->SetEmpresa(Numero(Q_Documentos_Financeiros, "CODIGO_EMPRESA"));
    tela->SetEnviaBoletoApenasSeNaoExistir(true);
    exibirLog("", ui::clBlack);
    if (verificarHomologacaoBoletos()) {
      exibirLog("Iniciando geração e envio dos Boletos...", ui::clBlack);
      if (tela->GerenciarGeracaoBoleto(operacao, true, false))
        exibirLog("Geração dos Boletos Concluída...", ui::clGreen);
      else
        exibirLog("Falha no Envio dos Boletos!", ui::clRed);
    }
  } catch (const core::EAbort& e) {
    // The slip form ends a refusal with a silent abort that carries the
    // refusal's text (its box was shown): the text goes to the log, and the
    // send's later steps (list, trip, traceability) still run.
    if (std::string(e.what()) != core::EAbort().what()) exibirLog(e.what(), ui::clRed);
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clRed);
  }
}

std::string TF_eDoc::retornarTipoRemessa() {
  reabrirNotasPlugBoleto();
  restaurarSQLPlugBoleto();
  db::TQuery q;
  consulta::Prepara(q, "Q_TipoRemessa", sql::Q_TipoRemessa);
  q.ParamByName("SEQ_CC").SetValue(Q_ParametrosPlugBoleto.IsEmpty()
                                       ? core::Variant::Null()
                                       : Q_ParametrosPlugBoleto.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").Value());
  q.Open();
  std::string tipo = consulta::Texto(consulta::PrimeiroValor(q));
  return tipo.empty() ? "SM" : tipo;
}

bool TF_eDoc::verificarHomologacaoBoletos() {
  db::TQuery q;
  consulta::Prepara(q, "Q_HomologacaoBoletos", sql::Q_HomologacaoBoletos);
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    if (!q.FieldByName("SUPPLIER_CODIGO_AUTORIZACAO").IsNull()) continue;
    if (!VerificaHomologacaoBoleto(q.FieldByName("CONTA").AsString(), true, Numero(q, "SEQUENCIAL_CONTA_CORRENTE"),
                                   Numero(q, "ID_ESPECIE_COBRANCA")))
      return false;
  }
  return true;
}

void TF_eDoc::registrarBoletosPlugBoleto() {
  reabrirNotasPlugBoleto();
  restaurarSQLPlugBoleto();
  Q_ParametrosPlugBoleto.First();
  const db::TField& numero = Q_ParametrosPlugBoleto.FieldByName("NUMERO_TITULO_BANCO");
  if (numero.IsNull() || numero.AsString() == ".") {
    for (Q_ParametrosPlugBoleto.First(); !Q_ParametrosPlugBoleto.Eof(); Q_ParametrosPlugBoleto.Next())
      gerarNossoNumero(static_cast<int32_t>(Numero(Q_ParametrosPlugBoleto, "SEQUENCIAL_TITULO_RECEBER")));
    restaurarSQLPlugBoleto();
  }
  RichProgresso->AddLine("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde...", RichProgresso->SelColor,
                         RichProgresso->SelBold);
  {
    ui::Screen()->Cursor = ui::crHourGlass;
    core::ScopeGuard cursor([] { ui::Screen()->Cursor = ui::crDefault; });
    ServicosBoletos().IncluirBoletosPlugBoleto(Q_ParametrosPlugBoleto, Q_Obs_Bancos, *RichProgresso);
    // The registration returns when the service has answered: nothing is
    // left to wait for before the read-back.
  }
  solicitarBoletosPlugBoleto();
  for (int chave : {9, 10, 12, 13}) LimpaClausulaIn(chave);
  fecharConsultasPlugBoleto();
}

void TF_eDoc::solicitarBoletosPlugBoleto() {
  Reabre(Q_SolicitaPlugBoleto);
  if (Q_SolicitaPlugBoleto.IsEmpty()) return;
  ServicosBoletos().BaixarBoletoPlugBoleto(Q_SolicitaPlugBoleto, "GESTAO_VENDAS", "E-DOC", "");
  ServicosBoletos().SolicitarImpressaoBoletosPlugBoleto(Q_SolicitaPlugBoleto, "Print", "", "");
}

void TF_eDoc::gerarNossoNumero(int32_t sequencial_titulo_receber) {
  db::TDatabase& banco = db::DatabaseByName(Q_ParametrosPlugBoleto.DatabaseName());
  try {
    if (!banco.InTransaction()) banco.StartTransaction();
    db::TQuery q;
    consulta::PreparaEm(q, Q_ParametrosPlugBoleto.DatabaseName(), "Q_GeraNossoNumero",
        "BEGIN\n"
        "  KORVA_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO(:p_sequencial_titulo_receber);\n"
        "END;");
    q.ParamByName("p_sequencial_titulo_receber").SetAsInteger(sequencial_titulo_receber);
    q.ExecSQL();
    banco.Commit();
  } catch (const core::EAbort&) {
    if (banco.InTransaction()) banco.Rollback();
    throw;
  } catch (const std::exception&) {
    // The registration goes on with whatever the receivable holds.
    if (banco.InTransaction()) banco.Rollback();
  }
}

void TF_eDoc::reabrirNotasPlugBoleto() {
  if (abaRomaneioVisivel())
    Reabre(Q_NotasPlugBoleto);
  else if (abaNFeVisivel())
    Reabre(Q_NotaSaidaPlugBoleto);
}

void TF_eDoc::restaurarSQLPlugBoleto() {
  Q_ParametrosPlugBoleto.Close();
  Q_ParametrosPlugBoleto.SQL.SetText(FSQLPlugBoleto);
  Q_ParametrosPlugBoleto.Open();
}

void TF_eDoc::fecharConsultasPlugBoleto() {
  for (db::TQuery* q :
       {&Q_SolicitaPlugBoleto, &Q_ParametrosPlugBoleto, &Q_NotasPlugBoleto, &Q_NotaSaidaPlugBoleto, &Q_Obs_Bancos})
    q->Close();
}

void TF_eDoc::Q_ParametrosPlugBoletoBeforeOpen(db::TDataSet&) {
  db::TQuery& q = Q_ParametrosPlugBoleto;
  if (abaRomaneioVisivel()) {
    LimpaClausulaIn(9);
    for (Q_NotasPlugBoleto.First(); !Q_NotasPlugBoleto.Eof(); Q_NotasPlugBoleto.Next())
      InsereClausulaIn(9, Q_NotasPlugBoleto.FieldByName("SEQUENCIAL_NOTA_SAIDA").Value());
    HabilitaBlocosSQL(q, {"CRITERIO-00", "CRITERIO-01"}, false);
    HabilitaBlocosSQL(q, {"CRITERIO-01"}, true);
  } else if (abaNFeVisivel()) {
    LimpaClausulaIn(10);
    for (Q_NotaSaidaPlugBoleto.First(); !Q_NotaSaidaPlugBoleto.Eof(); Q_NotaSaidaPlugBoleto.Next())
      InsereClausulaIn(10, Q_NotaSaidaPlugBoleto.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
    HabilitaBlocosSQL(q, {"CRITERIO-00", "CRITERIO-01"}, false);
    HabilitaBlocosSQL(q, {"CRITERIO-00"}, true);
  }
  q.SQL.Add(" ORDER BY T.NOTA_SAIDA, T.SEQUENCIAL_TITULO_RECEBER ");
  q.ParamByName("OPCAO_VALOR").SetAsInteger(0);
  q.ParamByName("DATA_BASE").SetAsDateTime(core::DateOf(core::Now()));
}

void TF_eDoc::Q_NotasPlugBoletoBeforeOpen(db::TDataSet&) {
  LimpaClausulaIn(13);
  if (!Q_Romaneio.Active()) return;
  for (Q_Romaneio.First(); !Q_Romaneio.Eof(); Q_Romaneio.Next())
    InsereClausulaIn(13, core::Variant(static_cast<int>(Q_Romaneio.FieldByName("SEQUENCIAL_ROMANEIO").AsInteger())));
}

void TF_eDoc::Q_NotaSaidaPlugBoletoBeforeOpen(db::TDataSet&) {
  Q_NotaSaidaPlugBoleto.ParamByName("ID_NOTA_FISCAL")
      .SetValue(Q_NFe.Active() && !Q_NFe.IsEmpty() ? Q_NFe.FieldByName("ID_NOTA_FISCAL").Value()
                                                   : core::Variant::Null());
}

void TF_eDoc::Q_Obs_BancosBeforeOpen(db::TDataSet&) {
  bool linha = Q_ParametrosPlugBoleto.Active() && !Q_ParametrosPlugBoleto.IsEmpty();
  Q_Obs_Bancos.ParamByName("BANCO").SetValue(linha ? Q_ParametrosPlugBoleto.FieldByName("CODIGO_BANCO").Value()
                                                   : core::Variant::Null());
  Q_Obs_Bancos.ParamByName("SEQUENCIAL_CONTA_CORRENTE")
      .SetValue(linha ? Q_ParametrosPlugBoleto.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").Value()
                      : core::Variant::Null());
}

void TF_eDoc::Q_SolicitaPlugBoletoBeforeOpen(db::TDataSet&) {
  LimpaClausulaIn(12);
  for (Q_ParametrosPlugBoleto.First(); !Q_ParametrosPlugBoleto.Eof(); Q_ParametrosPlugBoleto.Next())
    InsereClausulaIn(12, Q_ParametrosPlugBoleto.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
}

}  // namespace nf::edoc
