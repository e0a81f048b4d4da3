// The TX2 text of one NF-e: the header query and its groups (references,
// billing, export, contributor observation, authorised readers), the items
// with their sub-groups, the payment groups and the e-mail lines, between
// "INCLUIR" and "SALVAR"; the text is stored in the invoice's row.
#include "edoc/HashCSRT.h"
#include "edoc/RotinasManager.h"
#include "edoc/TX2.h"
#include "edoc/TX2NFeSql.h"
#include "edoc/eDoc.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

using consulta::LigaSeDeclarado;
using consulta::Reabre;

// Turns a lookup into a 0 or 1 flag that can be bound as a parameter of the header query; a null
// result gives 0.
int ExisteCST(const char* sql, double id) {
  return consulta::Valor("Q_Existe", sql, [id](db::TQuery& q) { q.ParamByName("id_nota").SetAsFloat(id); })
                 .IsNull()
             ? 0
             : 1;
}

// A group per row of the query, between its two command lines.
void Grupos(core::TStringList& linhas, db::TQuery& q, const std::string& abre, const std::string& fecha) {
  // The query must already be open. Rewinding first makes the result independent of where the
  // cursor stood, and an empty query writes neither of the two command lines.
  for (q.First(); !q.Eof(); q.Next()) {
    linhas.Add(abre);
    adicionarTagsTX2(linhas, q);
    linhas.Add(fecha);
  }
}

// The key of the current row: the query's last column.
double Chave(db::TQuery& q) { return q.Fields()[q.FieldCount() - 1].AsFloat(); }

// The defaults describe an invoice for which the query finds no row: null values and document type
// 0. Type 0 also keeps the YB group out of the payment part, which asks for type 1.
struct DadosNota {
  core::Variant empresa;
  int tipoDocumento = 0;
  core::Variant cnpjIntermediador, perfil;
};

// Both the items and the payment part call this, each for itself, so neither depends on the other
// having run. A null TIPO_DOCUMENTO is read as 0.
DadosNota LerDadosNota(double id) {
  db::TQuery q;
  consulta::Prepara(q, "Q_DadosPagamento", sqlnfe::Q_DadosPagamento);
  q.ParamByName("id_nota").SetAsFloat(id);
  q.Open();
  DadosNota d;
  if (q.IsEmpty()) return d;
  d.empresa = q.FieldByName("CODIGO_EMPRESA").Value();
  d.tipoDocumento = q.FieldByName("TIPO_DOCUMENTO").IsNull() ? 0 : static_cast<int>(q.FieldByName("TIPO_DOCUMENTO").AsInteger());
  d.cnpjIntermediador = q.FieldByName("CNPJ_INTERMEDIADOR").Value();
  d.perfil = q.FieldByName("IDENTIFICACAO_PERFIL").Value();
  return d;
}

// The start of technical note 2020.006 version 1 for the invoice; Null
// when the note has none.
core::Variant Vigencia(const core::Variant& empresa, const std::string& modelo, const std::string& letra) {
  // The note and its version are fixed; company, document model and environment letter select the
  // row, so the same company can have a different start date in each environment.
  db::TQuery q;
  consulta::Prepara(q, "Q_VigenciaNotaTecnica", sqlnfe::Q_VigenciaNotaTecnica);
  q.ParamByName("nota").SetAsString("2020.006");
  q.ParamByName("empresa").SetValue(empresa);
  q.ParamByName("modelo").SetAsString(modelo);
  q.ParamByName("versao").SetAsString("1.00");
  q.ParamByName("ambiente").SetAsString(letra);
  q.Open();
  return q.IsEmpty() ? core::Variant::Null() : q.FieldByName("VIGENCIA").Value();
}

// A missing start date gives false, so callers that need a date to exist must test for that
// separately. The comparison is strict: with a start on the 10th, the 9th is before it and the
// 10th is not.
bool Antes(core::TDateTime dia, const core::Variant& vigencia) {
  return !vigencia.IsNullOrEmpty() && dia < vigencia.AsDateTime();
}

}  // namespace

// Takes the upper-cased first letter of the environment label, so "homologação" gives "H"; a blank
// label counts as "P". The payment part has its own, longer fallback for a blank label.
std::string TF_eDoc::letraAmbiente() {
  std::string texto = core::Trim(lblAmbiente->Caption());
  if (texto.empty()) return "P";
  return core::UpperCase(core::Copy(texto, 1, 1));
}

// Builds the whole text in nfe.NFe and stores it only at the end. The checks on the way throw, so
// a refused invoice never reaches gravarTX2NFe, although the list in memory is then half filled.
// The header must come before the payment part, which searches the lines already in the list for
// the intermediary indicator and may delete that line.
void TF_eDoc::montarTX2NFe(TNFe& nfe) {
  const double id = nfe.id_nota;
  nfe.NFe.Clear();
  nfe.NFe.Add("INCLUIR");

  const TParametrosEDoc& parametros = ParametrosEmpresa();
  // The three flags are computed before the header query opens, because they are bound to it as
  // parameters below.
  int cst900 = ExisteCST(sqlnfe::Q_existeCST900, id);
  int cst51 = ExisteCST(sqlnfe::Q_ExisteCST51, id);
  int monofasica = ExisteCST(sqlnfe::Q_ExisteCSTMonofasica, id);

  core::Variant impressora = core::Variant::Null();
  if (Q_UsuarioPreferencias.Active() && !Q_UsuarioPreferencias.IsEmpty()) {
    const db::TField& utiliza = Q_UsuarioPreferencias.FieldByName("UTILIZA_IMPRESSAO_EDOC");
    int u = utiliza.IsNull() ? 0 : static_cast<int>(utiliza.AsInteger());
    // Same conditions as in adicionarImpressoraTX2NFSe, but the printer becomes a query parameter
    // here instead of a line of its own; when the rule excludes it, the parameter stays null.
    if (u != 0 && !(u == 1 && ComboBoxImpressoras->ItemIndex() == 0))
      impressora = Q_UsuarioPreferencias.FieldByName("IMPRESSORA").Value();
  }

  // Reopened for each invoice, so that the values belong to the company of the current parameters.
  // Without a row, the transport flag stays 0 and the issuer is not treated as a natural person,
  // which switches off the series check.
  Q_ParametrosVendas.Close();
  Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA").SetValue(parametros.codigo_empresa);
  Q_ParametrosVendas.Open();
  int naoEnviaTransp = 0;
  bool pessoaFisica = false;
  if (!Q_ParametrosVendas.IsEmpty()) {
    const db::TField& f = Q_ParametrosVendas.FieldByName("NAO_ENVIAR_TRANSP_OP_INTERMUN");
    naoEnviaTransp = f.IsNull() ? 0 : static_cast<int>(f.AsInteger());
    pessoaFisica = Q_ParametrosVendas.FieldByName("TIPO_PESSOA").AsString() == "F";
  }

  core::Variant hash = core::Variant::Null();
  // The hash depends on the access key, so it needs both the parameter set to 1 and a key that is
  // not blank. Otherwise the header query is given a null.
  if (parametros.envia_hash_resp_tecnico == 1) {
    db::TQuery q;
    consulta::Prepara(q, "Q_ChaveNFe", sqlnfe::Q_ChaveNFe);
    q.ParamByName("id_nota").SetAsFloat(id);
    q.Open();
    std::string chave = q.IsEmpty() ? std::string() : core::Trim(q.FieldByName("CHAVE_ACESSO").AsString());
    if (!chave.empty()) hash = core::Variant(hashCSRT(CSRTConfigurado(), chave));
  }

  Q_TagsNFe.Close();
  LigaSeDeclarado(Q_TagsNFe, "id_nota", core::Variant(id));
  LigaSeDeclarado(Q_TagsNFe, "existeCST900", core::Variant(cst900));
  LigaSeDeclarado(Q_TagsNFe, "existeCST51", core::Variant(cst51));
  LigaSeDeclarado(Q_TagsNFe, "existeCSTMonofasica", core::Variant(monofasica));
  LigaSeDeclarado(Q_TagsNFe, "impressora_edoc", impressora);
  LigaSeDeclarado(Q_TagsNFe, "NAO_ENVIA_TRANSP", core::Variant(naoEnviaTransp));
  LigaSeDeclarado(Q_TagsNFe, "AMBIENTE", core::Variant(letraAmbiente()));
  LigaSeDeclarado(Q_TagsNFe, "hashCSRT", hash);
  Q_TagsNFe.Open();
  // Copy counts from 1, so starting at 4 skips the three letters "NFe" and takes the 44 digits of
  // the key. An empty header query also yields an empty key, so the exception below covers both
  // cases before a single tag is written.
  std::string chave = Q_TagsNFe.IsEmpty() ? std::string() : core::Copy(Q_TagsNFe.FieldByName("ID_A03").AsString(), 4, 44);
  if (core::Trim(chave).empty()) throw core::Exception("Atenção! A Chave de acesso não foi gerada corretamente!");
  nfe.chave_acesso = chave;
  for (Q_TagsNFe.First(); !Q_TagsNFe.Eof(); Q_TagsNFe.Next()) {
    // This key drives all the sub-queries of the row. The header query must therefore keep the key
    // as its last column; a column added after it would be taken for the invoice key.
    double idNota = Chave(Q_TagsNFe);
    // Both checks run before the row's tags are added.
    validarCategoriaNotaEntrada(Q_TagsNFe.FieldByName("TPNF_B11").AsString(), idNota);
    validarSerieEmitentePessoaFisica(core::StrToInt(Q_TagsNFe.FieldByName("SERIE_B07").AsString()), pessoaFisica);
    adicionarTagsTX2(nfe.NFe, Q_TagsNFe);
    montarReferenciasTX2NFe(nfe.NFe, idNota);
    montarCobrancaTX2NFe(nfe.NFe, idNota);
    montarExportacaoTX2NFe(nfe.NFe, idNota);
    montarObsContTX2NFe(nfe.NFe, idNota);
    montarAutXMLTX2NFe(nfe.NFe, idNota);
  }
  Q_TagsNFe.Close();
  // Items and payments use the invoice key passed in, not the row key, and run once, after the
  // header query is closed.
  montarItensTX2NFe(nfe.NFe, id);
  montarPagamentoTX2NFe(nfe.NFe, id);
  adicionarEmailTX2NFe(nfe);
  nfe.NFe.Add("SALVAR");
  gravarTX2NFe(nfe);
}

// Applies only to entry invoices, those with tpNF "0". The query returns the category that lacks
// its reversal movement type, so finding a row is the failure and an empty result is the pass.
void TF_eDoc::validarCategoriaNotaEntrada(const std::string& tpNF, double id_nota) {
  if (tpNF != "0") return;
  exibirLog("Validando Categoria da Nota de Entrada", ui::clBlack);
  db::TQuery q;
  consulta::Prepara(q, "Q_CategoriaNotaEntrada", sqlnfe::Q_CategoriaNotaEntrada);
  q.ParamByName("id_nota").SetAsFloat(id_nota);
  q.Open();
  if (!q.IsEmpty())
    throw core::Exception(
        "Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de Estorno(Saída) na "
        "Categoria da Nota!\rCategoria de Entrada: " +
        q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsString() + "-" + q.FieldByName("DESCRICAO").AsString());
  exibirLog("Categoria da Nota de Entrada Validada!!", ui::clBlack);
}

// Both ends are allowed: 920 and 969 pass, while 919 and 970 are refused. Issuers that are not
// natural persons pass with any series.
void TF_eDoc::validarSerieEmitentePessoaFisica(int serie, bool pessoaFisica) {
  if (pessoaFisica && (serie < 920 || serie > 969))
    throw core::Exception("Atenção! Série " + std::to_string(serie) +
                          " não permitida para emitente Pessoa Física. Para este tipo de emitente utilize série "
                          "entre 920 e 969");
}

// The order of this list is the order of the reference groups in the text. Every query takes the
// same parameter and writes the same pair of command lines, so a further kind of reference needs
// only another entry here.
void TF_eDoc::montarReferenciasTX2NFe(core::TStringList& linhas, double id_nota) {
  for (db::TQuery* q : {&Q_TagsNFeRefComplementoEntrada, &Q_nfRef_Exportacao_indireta, &Q_TagsNFeRefDevolucao,
                        &Q_TagsNFeRefEntradaDocumentos, &Q_TagsNFeRefSaidaDocumentos, &Q_TagsNFeRefECF,
                        &Q_TagsNFeRefCupom, &Q_TagsNFeRefNotasProdutor, &Q_TagsNFeRefDevolucaoExportIndireta}) {
    Reabre(*q, {{"id_nota", core::Variant(id_nota)}});
    Grupos(linhas, *q, "INCLUIRPARTE=Nref", "SALVARPARTE=Nref");
    q->Close();
  }
}

// The invoice's billing row decides whether there is billing at all: without it the method returns
// before looking at the instalments. With it, the row gets one group and each instalment another,
// so a billing row with three instalments gives four groups.
void TF_eDoc::montarCobrancaTX2NFe(core::TStringList& linhas, double id_nota) {
  Reabre(Q_TagsNFeFatura, {{"id_nota", core::Variant(id_nota)},
                           {"ambiente", core::Variant(ParametrosEmpresa().identificacao_ambiente_nfe)}});
  if (Q_TagsNFeFatura.IsEmpty()) {
    Q_TagsNFeFatura.Close();
    return;
  }
  linhas.Add("INCLUIRCOBRANCA");
  adicionarTagsTX2(linhas, Q_TagsNFeFatura);
  linhas.Add("SALVARCOBRANCA");
  Q_TagsNFeFatura.Close();
  Reabre(Q_TagsNFeDuplicatas, {{"id_nota", core::Variant(id_nota)}});
  Grupos(linhas, Q_TagsNFeDuplicatas, "INCLUIRCOBRANCA", "SALVARCOBRANCA");
  Q_TagsNFeDuplicatas.Close();
}

// Adds the tags without command lines of their own, so they belong to the header that is still
// being written. No row means no lines.
void TF_eDoc::montarExportacaoTX2NFe(core::TStringList& linhas, double id_nota) {
  Reabre(Q_TagsNFeExportacao, {{"id_nota", core::Variant(id_nota)}});
  if (!Q_TagsNFeExportacao.IsEmpty()) adicionarTagsTX2(linhas, Q_TagsNFeExportacao);
  Q_TagsNFeExportacao.Close();
}

// Like the export tags, these go straight into the header without a group around them.
void TF_eDoc::montarObsContTX2NFe(core::TStringList& linhas, double id_nota) {
  Reabre(Q_ObsCont, {{"id_nota", core::Variant(id_nota)}});
  if (!Q_ObsCont.IsEmpty()) adicionarTagsTX2(linhas, Q_ObsCont);
  Q_ObsCont.Close();
}

void TF_eDoc::montarAutXMLTX2NFe(core::TStringList& linhas, double id_nota) {
  Reabre(Q_TagsNFeAutorizaXML, {{"id_nota", core::Variant(id_nota)}});
  Grupos(linhas, Q_TagsNFeAutorizaXML, "INCLUIRPARTE=AUTXML", "SALVARPARTE=AUTXML");
  Q_TagsNFeAutorizaXML.Close();
}

// Each item is a block from INCLUIRITEM to SALVARITEM, and everything that belongs to it must be
// added between the two. The sub-queries are opened again for every item with its key, while
// Q_TagsNFeItem stays open and keeps the position of the loop.
void TF_eDoc::montarItensTX2NFe(core::TStringList& linhas, double id_nota) {
  DadosNota nota = LerDadosNota(id_nota);
  Reabre(Q_TagsNFeItem, {{"id_nota_fiscal", core::Variant(id_nota)},
                         {"MODELO_DOC", core::Variant(obterModeloNotaFiscal(id_nota))},
                         {"AMBIENTE", core::Variant(letraAmbiente())},
                         {"EMPRESA", nota.empresa}});
  for (Q_TagsNFeItem.First(); !Q_TagsNFeItem.Eof(); Q_TagsNFeItem.Next()) {
    // Last column again: the item query must end with the item key, which the sub-groups below
    // search by.
    double item = Chave(Q_TagsNFeItem);
    linhas.Add("INCLUIRITEM");
    adicionarTagsTX2(linhas, Q_TagsNFeItem);
    montarDITX2NFe(linhas, item);
    // Item export tags go directly into the item, with no group of their own, unlike the import
    // declaration before them and the export details after them.
    Reabre(Q_TagsNFeItemExportacao, {{"id_item_nota", core::Variant(item)}});
    if (!Q_TagsNFeItemExportacao.IsEmpty()) adicionarTagsTX2(linhas, Q_TagsNFeItemExportacao);
    Q_TagsNFeItemExportacao.Close();
    montarDetExportTX2NFe(linhas, item);
    montarOrigemCombustivelTX2NFe(linhas, item);
    linhas.Add("SALVARITEM");
  }
  Q_TagsNFeItem.Close();
}

// The additions are nested inside the DI group, so they are written before its closing line.
// Without a declaration the additions are not even queried.
void TF_eDoc::montarDITX2NFe(core::TStringList& linhas, double id_item_nota) {
  Reabre(Q_TagsNFeItemDI, {{"id_item_nota", core::Variant(id_item_nota)}});
  if (!Q_TagsNFeItemDI.IsEmpty()) {
    linhas.Add("INCLUIRPARTE=DI");
    adicionarTagsTX2(linhas, Q_TagsNFeItemDI);
    montarAdicoesTX2NFe(linhas, id_item_nota);
    linhas.Add("SALVARPARTE=DI");
  }
  Q_TagsNFeItemDI.Close();
}

void TF_eDoc::montarAdicoesTX2NFe(core::TStringList& linhas, double id_item_nota) {
  Reabre(Q_TagsNFeItemDIAdicoes, {{"id_item_nota", core::Variant(id_item_nota)}});
  Grupos(linhas, Q_TagsNFeItemDIAdicoes, "INCLUIRPARTE=ADI", "SALVARPARTE=ADI");
  Q_TagsNFeItemDIAdicoes.Close();
}

// Combines two sources, the drawback number and the indirect export rows. With two export rows and
// a drawback number, two detExport groups are written and both repeat the number. With no export
// row, the number alone gets one group; with neither, nothing is written.
void TF_eDoc::montarDetExportTX2NFe(core::TStringList& linhas, double id_item_nota) {
  Reabre(Q_buscaDrawBack, {{"id_item_nota", core::Variant(id_item_nota)}});
  std::string drawback;
  // A missing row and a null number are treated alike. The number is copied out because the query
  // is closed before the groups are written.
  bool temDrawback = !Q_buscaDrawBack.IsEmpty() && !Q_buscaDrawBack.FieldByName("numero_drawnback").IsNull();
  if (temDrawback) drawback = Q_buscaDrawBack.FieldByName("numero_drawnback").AsString();
  Q_buscaDrawBack.Close();
  Reabre(Q_DetExportIndireta, {{"id_item_nota", core::Variant(id_item_nota)}});
  bool algum = false;
  for (Q_DetExportIndireta.First(); !Q_DetExportIndireta.Eof(); Q_DetExportIndireta.Next()) {
    algum = true;
    linhas.Add("INCLUIRPARTE=detExport");
    if (temDrawback) linhas.Add("nDraw_I51=" + drawback);
    linhas.Add("INCLUIRPARTE=ExportInd");
    adicionarTagsTX2(linhas, Q_DetExportIndireta);
    linhas.Add("SALVARPARTE=ExportInd");
    linhas.Add("SALVARPARTE=detExport");
  }
  Q_DetExportIndireta.Close();
  // The loop above already wrote the number into each of its groups, so this lone group is only
  // for the case where it had no rows.
  if (!algum && temDrawback) {
    linhas.Add("INCLUIRPARTE=detExport");
    linhas.Add("nDraw_I51=" + drawback);
    linhas.Add("SALVARPARTE=detExport");
  }
}

void TF_eDoc::montarOrigemCombustivelTX2NFe(core::TStringList& linhas, double id_item_nota) {
  Reabre(Q_TagsNFeItemIndicadorOrigemCombustivel, {{"id_item_nota", core::Variant(id_item_nota)}});
  Grupos(linhas, Q_TagsNFeItemIndicadorOrigemCombustivel, "INCLUIRPARTE=LA18", "SALVARPARTE=LA18");
  Q_TagsNFeItemIndicadorOrigemCombustivel.Close();
}

// Works on the lines the header has already written, so it must run after it. Card payments take
// precedence: the other payments are queried only when there is no card row. In both cases the
// payment groups come first and the optional YB group, with the intermediary's data, follows.
void TF_eDoc::montarPagamentoTX2NFe(core::TStringList& linhas, double id_nota) {
  // 1. The intermediary indicator the header wrote.
  int posicao = -1;
  std::string enviou = "0";
  for (int i = 0; i < linhas.Count(); ++i) {
    size_t eq = linhas[i].find('=');
    // The tag name is matched without regard to case and only its first occurrence counts. The
    // value must be exactly "1" to switch the intermediary on, but the position is remembered for
    // any value, because the line may have to be removed later.
    if (eq != std::string::npos && core::UpperCase(linhas[i].substr(0, eq)) == "INDINTERMED_B25C") {
      posicao = i;
      if (linhas[i].substr(eq + 1) == "1") enviou = "1";
      break;
    }
  }
  // 2. The environment and its letter.
  std::string ambiente = core::Trim(lblAmbiente->Caption());
  // A blank label falls back to the environment reported by the NFC-e status call, and then to
  // "P". The full text is kept for the message to the user; only the first letter goes to the
  // queries.
  if (ambiente.empty()) ambiente = ValidarStatusNFCe(Cliente.Get("nfce", "status")).Ambiente;
  if (ambiente.empty()) ambiente = "P";
  std::string letra = core::UpperCase(core::Copy(ambiente, 1, 1));
  // 3. When the new payment codes come into force.
  DadosNota nota = LerDadosNota(id_nota);
  std::string modelo = obterModeloNotaFiscal(id_nota);
  core::Variant vigencia = Vigencia(nota.empresa, modelo, letra);
  // The intermediary's tax number is passed on only when the header declared one, so that the
  // payment queries and the header agree.
  core::Variant cnpjIntermed = enviou == "1" ? nota.cnpjIntermediador : core::Variant::Null();

  // Stops an invoice that uses codes 16 to 19 before their start date; without a start date
  // nothing is refused. Code 17 on the day before is refused, on the day itself it passes. A code
  // that is not a number becomes 0 and passes too. The status change comes before Abort, which
  // leaves the method, and with it the building of the text, without an error message of its own.
  auto recusaCodigosNovos = [&](db::TQuery& q) {
    if (q.IsEmpty()) return;
    int tpag = core::StrToIntDef(q.FieldByName("TPAG_YA02").AsString(), 0);
    if (tpag >= 16 && tpag <= 19 && Antes(core::Date(), vigencia)) {
      exibirLog("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia " +
                    core::DateTimeToStr(vigencia.AsDateTime()) + " para o ambiente de " + ambiente + ".",
                ui::clRed);
      marcarNFeEmDigitacao(id_nota);
      core::Abort();
    }
  };
  // Captures by reference, so each call binds the current values. That matters in the
  // other-payments branch, which may reset the indicator and the tax number before calling it
  // again.
  auto abreYB = [&] {
    Reabre(Q_Parte_YB, {{"ENVIOU_B25C", core::Variant(enviou)},
                        {"CNPJ_INTERMED", cnpjIntermed},
                        {"ID_PERFIL", nota.perfil}});
  };

  // 4. Card payments.
  Reabre(Q_TagsNFePagamentoCartao, {{"id_nota_fiscal", core::Variant(id_nota)},
                                    {"ENVIOU_B25C", core::Variant(enviou)},
                                    {"CNPJ_INTERMED", cnpjIntermed},
                                    {"EMPRESA", nota.empresa},
                                    {"MODELO_DOC", core::Variant(modelo)},
                                    {"AMBIENTE", core::Variant(letra)}});
  recusaCodigosNovos(Q_TagsNFePagamentoCartao);
  abreYB();
  if (!Q_TagsNFePagamentoCartao.IsEmpty()) {
    Grupos(linhas, Q_TagsNFePagamentoCartao, "INCLUIRPARTE=YA", "SALVARPARTE=YA");
    // Antes returns false for a missing date as well, so the extra null test is needed to demand
    // that a start date exists and has been reached.
    if (enviou == "1" && nota.tipoDocumento == 1 && !Antes(core::Date(), vigencia) && !vigencia.IsNullOrEmpty() &&
        !Q_Parte_YB.IsEmpty()) {
      linhas.Add("INCLUIRPARTE=YB");
      adicionarTagsTX2(linhas, Q_Parte_YB);
      linhas.Add("SALVARPARTE=YB");
    }
  } else {
    // 7. Other payments; the intermediary indicator goes unless its note is
    // in force.
    vigencia = Vigencia(nota.empresa, modelo, letra);
    // Stricter than the card test: the start must lie after 1 January 2021, so that very day does
    // not count, and RetornaDataServidor supplies the current date instead of core::Date.
    bool vigente = !vigencia.IsNullOrEmpty() && vigencia.AsDateTime() > core::EncodeDate(2021, 1, 1) &&
                   RetornaDataServidor() >= vigencia.AsDateTime();
    if (!vigente) {
      if (posicao > 0) linhas.Delete(posicao);
      // With the line gone from the header, the payment queries must also be told that no
      // intermediary was declared.
      enviou = "0";
      cnpjIntermed = core::Variant::Null();
    }
    Reabre(Q_ParteNFe, {{"ID_NOTA_FISCAL", core::Variant(id_nota)},
                        {"ENVIOU_B25C", core::Variant(enviou)},
                        {"CNPJ_INTERMED", cnpjIntermed},
                        {"EMPRESA", nota.empresa},
                        {"MODELO_DOC", core::Variant(modelo)},
                        {"AMBIENTE", core::Variant(letra)}});
    recusaCodigosNovos(Q_ParteNFe);
    abreYB();
    Grupos(linhas, Q_ParteNFe, "INCLUIRPARTE=YA", "SALVARPARTE=YA");
    // No date test is needed here: if the note is not in force, the indicator was reset to "0"
    // above.
    if (enviou == "1" && nota.tipoDocumento == 1 && !Q_Parte_YB.IsEmpty()) {
      linhas.Add("INCLUIRPARTE=YB");
      adicionarTagsTX2(linhas, Q_Parte_YB);
      linhas.Add("SALVARPARTE=YB");
    }
    Q_ParteNFe.Close();
  }
  Q_TagsNFePagamentoCartao.Close();
  Q_Parte_YB.Close();
}

// Last step for both the NF-e and the NFS-e text, replacing what the row held before.
void TF_eDoc::gravarTX2NFe(const TNFe& nfe) {
  try {
    db::TQuery q;
    consulta::Prepara(q, "Q_GravaTX2",
                      "UPDATE KORVA_NFE.NOTA_FISCAL SET ARQUIVO_TX2 = :ARQUIVO WHERE ID_NOTA_FISCAL = :ID_NOTA");
    // Bound as a memo because the text grows with the number of items and can exceed an ordinary
    // string parameter.
    q.ParamByName("ARQUIVO").SetAsMemo(TextoTX2(nfe.NFe));
    q.ParamByName("ID_NOTA").SetAsInteger(nfe.id_nota);
    q.ExecSQL();
  } catch (const std::exception&) {
    // The copy in the row is a courtesy; the send goes on without it.
  }
}

}  // namespace nf::edoc
