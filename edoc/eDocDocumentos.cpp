// The manager's documents button: what goes with the selected invoices or
// CT-es besides the fiscal document (see the block in eDoc.h).
//
// Remittance type of the default charge account:
//   "PM", "PA"      the registered slips only (registrarBoletosPlugBoleto)
//   "SM" (or none)  the documents below
//   anything else   nothing
// Invoice road, key lists of one run (cleared at its end, also when a step
// refuses): 7 the selected invoices, 8 the outgoing notes charged by
// duplicata, 9 the others (charged by slip).
#include <functional>
#include <mutex>

#include "edoc/Aviso.h"
#include "edoc/DanfeConferencia.h"
#include "edoc/eDoc.h"
#include "edoc/eDocImpressaoDocumentos.h"
#include "edoc/eDocRelatorios.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

using consulta::Numero;
using consulta::Reabre;

// The per-customer duplicata layouts the configuration may name; "PADRAO" is
// the slip form's own report.
constexpr const char* kLayoutsDuplicata[] = {"EX_EDOC_IMPRESSAO_DUPLICATA_ALMERIND",
                                             "EX_EDOC_IMPRESSAO_DUPLICATA_SODERAL",
                                             "EX_IMPRESSAO_DUPLICATA_ALMERIND"};

// The due date printed: the original one when the charge species says so.
#define NF_VENCIMENTO_DUPLICATA_EXPR \
  "DECODE(E.IMPRESSAO_VENCIMENTO_FAT, 'O', T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO)"
// Kept apart from the bare expression because kSqlDuplicataMarchant wraps that one in MIN and
// gives the result its own alias.
#define NF_VENCIMENTO_DUPLICATA NF_VENCIMENTO_DUPLICATA_EXPR " DATA_VENCIMENTO"

// Pasted as text, so each query using it must call the output note NS. As the notes come from a
// key list in the database, the duplicata queries need no parameters.
#define NF_NOTAS_DUPLICATA \
  "NS.SEQUENCIAL_NOTA_SAIDA IN (SELECT CI.NUMERO FROM KORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 8)"

// The receivables of charge species "CA" of the notes of key 8, the client
// taken from `CLIENTE_DE` (the note's or the receivable's own).
#define NF_SQL_IMPRESSAO_DUPLICATA(CLIENTE_DE)                                                                \
  "SELECT NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA, NS.CODIGO_EMPRESA, C.CODIGO_CLIENTE, C.NOME NOME_CLIENTE,\n" \
  "       T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.VALOR, T.DATA_EMISSAO,\n"                          \
  "       " NF_VENCIMENTO_DUPLICATA "\n"                                                                      \
  "  FROM KORVA_MAT.NOTA_SAIDA NS, KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVA_FIN.TITULO_RECEBER T,\n"  \
  "       KORVA_FIN.ESPECIE_COBRANCA E, KORVA_FIN.CLIENTE C\n"                                                \
  " WHERE " NF_NOTAS_DUPLICATA "\n"                                                                         \
  "   AND R.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"                                              \
  "   AND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"                                      \
  "   AND E.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"                                                  \
  "   AND E.TIPO = 'CA'\n"                                                                                  \
  "   AND C.CODIGO_CLIENTE (+) = " CLIENTE_DE ".CODIGO_CLIENTE\n"                                          \
  " ORDER BY C.NOME, NS.NOTA_SAIDA, 10"

// The two texts differ only in whose CODIGO_CLIENTE finds the client: the note's here, the
// receivable's in the next one. Their ORDER BY 10 means the tenth selected column, the due date,
// so a column inserted before it would change the sorting.
const char* const kSqlImpressaoDuplicata = NF_SQL_IMPRESSAO_DUPLICATA("NS");
const char* const kSqlImpressaoDuplicataMetodoC = NF_SQL_IMPRESSAO_DUPLICATA("T");

// No receivable yet: the instalments of the order's payment condition, the
// note's total spread evenly, each due its days after the note.
const char* const kSqlDuplicataSemTitulo =
    "SELECT NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA, NS.CODIGO_EMPRESA, C.CODIGO_CLIENTE, C.NOME NOME_CLIENTE,\n"
    "       NULL SEQUENCIAL_TITULO_RECEBER, NS.NOTA_SAIDA || '-' || PC.NUMERO_PARCELA NUMERO_TITULO,\n"
    "       ROUND(NS.VALOR_TOTAL / (SELECT COUNT(*) FROM KORVA_VEN.PARCELA_CONDICAO_PAGAMENTO P2\n"
    "                                WHERE P2.SEQUENCIAL_CONDICAO_PAGAMENTO = PC.SEQUENCIAL_CONDICAO_PAGAMENTO), 2)"
    " VALOR,\n"
    "       NS.DATA_EMISSAO, NS.DATA_EMISSAO + NVL(PC.NUMERO_DIAS, 0) DATA_VENCIMENTO\n"
    "  FROM KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.PEDIDO P, KORVA_VEN.PARCELA_CONDICAO_PAGAMENTO PC,\n"
    "       KORVA_FIN.CLIENTE C\n"
    " WHERE " NF_NOTAS_DUPLICATA "\n"
    "   AND P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
    "   AND PC.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
    "                    WHERE R.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA)\n"
    "   AND C.CODIGO_CLIENTE (+) = NS.CODIGO_CLIENTE\n"
    " ORDER BY C.NOME, NS.NOTA_SAIDA, PC.NUMERO_PARCELA";

// One duplicata per note for its total, numbered note + "-1", whatever the
// charge species; due when the note's first receivable is.
const char* const kSqlDuplicataMarchant =
    "SELECT NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA, NS.CODIGO_EMPRESA, C.CODIGO_CLIENTE, C.NOME NOME_CLIENTE,\n"
    "       NULL SEQUENCIAL_TITULO_RECEBER, NS.NOTA_SAIDA || '-1' NUMERO_TITULO, NS.VALOR_TOTAL VALOR,\n"
    "       NS.DATA_EMISSAO,\n"
    "       NVL((SELECT MIN(" NF_VENCIMENTO_DUPLICATA_EXPR ")\n"
    "              FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVA_FIN.TITULO_RECEBER T,\n"
    "                   KORVA_FIN.ESPECIE_COBRANCA E\n"
    "             WHERE R.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
    "               AND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
    "               AND E.ID_ESPECIE_COBRANCA (+) = T.ID_ESPECIE_COBRANCA), NS.DATA_EMISSAO) DATA_VENCIMENTO\n"
    "  FROM KORVA_MAT.NOTA_SAIDA NS, KORVA_FIN.CLIENTE C\n"
    " WHERE " NF_NOTAS_DUPLICATA "\n"
    "   AND C.CODIGO_CLIENTE (+) = NS.CODIGO_CLIENTE\n"
    " ORDER BY C.NOME, NS.NOTA_SAIDA";

// Orders of the load list sold by representatives of commission type 3.
const char* const kSqlVerificaMarchant =
    "SELECT COUNT(*) QTDE\n"
    "  FROM KORVA_VEN.PEDIDO P, KORVA_FIN.REPRESENTANTE R\n"
    " WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
    "   AND R.TIPO_COMISSAO = 3";

// The unused credit voucher of a return linked to the invoice.
const char* const kSqlVoucher =
    "SELECT B.ID_BOLETIM_OCORRENCIA_DEV, B.VALOR_VOUCHER, B.DATA_OCORRENCIA, B.MOTIVO,\n"
    "       NE.NUMERO_NOTA NOTA_DEVOLUCAO, NE.SERIE SERIE_DEVOLUCAO, NF.NUMERO_DOCUMENTO,\n"
    "       C.NOME NOME_CLIENTE, E.RAZAO_SOCIAL NOME_EMPRESA\n"
    "  FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B, KORVA_MAT.NOTA_ENTRADA NE, KORVA_NFE.NOTA_FISCAL NF,\n"
    "       KORVA_FIN.CLIENTE C, KORVA_FIS.EMPRESA E\n"
    " WHERE B.ID_NOTA_FISCAL = :ID_NOTAFISCAL\n"
    "   AND B.OPCAO_DEVOLUCAO = 'C'\n"
    "   AND NVL(B.VOUCHER_UTILIZADO, 0) = 0\n"
    "   AND NE.SEQUENCIAL_NOTA_ENTRADA = B.SEQUENCIAL_NOTA_ENTRADA\n"
    "   AND NF.ID_NOTA_FISCAL = B.ID_NOTA_FISCAL\n"
    "   AND C.CODIGO_CLIENTE (+) = B.CODIGO_CLIENTE\n"
    "   AND E.CODIGO_EMPRESA (+) = NF.CODIGO_EMPRESA\n"
    " ORDER BY B.ID_BOLETIM_OCORRENCIA_DEV";

// One part of the pending stubs: the invoices of the clients of the load
// lists of key 14 whose stub has not come back the company's number of days
// after they left.
#define NF_CANHOTOS_PENDENTES(origem)                                                                   \
  "SELECT NF.ID_NOTA_FISCAL, NF.NUMERO_DOCUMENTO, NF.SERIE, NF.DATA_EMISSAO, NF.VALOR_TOTAL,\n"          \
  "       NS.SEQUENCIAL_ROMANEIO ROMANEIO, NS.ORIGEM, C.CODIGO_CLIENTE, C.NOME NOME_CLIENTE,\n"            \
  "       E.RAZAO_SOCIAL NOME_EMPRESA\n"                                                                   \
  "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.PARAMETROS PV, KORVA_FIN.CLIENTE C,\n" \
  "       KORVA_FIS.EMPRESA E\n"                                                                           \
  " WHERE NS.SEQUENCIAL_NOTA_SAIDA = NF.SEQUENCIAL_NOTA\n"                                                 \
  "   AND " origem "\n"                                                                                  \
  "   AND NS.CODIGO_CLIENTE IN (SELECT N2.CODIGO_CLIENTE FROM KORVA_MAT.NOTA_SAIDA N2\n"                   \
  "                              WHERE N2.SEQUENCIAL_ROMANEIO IN\n"                                        \
  "                                    (SELECT CI.NUMERO FROM KORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 14))\n" \
  "   AND NF.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS EP)\n"            \
  "   AND NF.SITUACAO <> 'C'\n"                                                                            \
  "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA_CANHOTO CN\n"                                     \
  "                    WHERE CN.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"                        \
  "                      AND CN.NUMERO_CANHOTO IS NOT NULL)\n"                                              \
  "   AND PV.CODIGO_EMPRESA = NF.CODIGO_EMPRESA\n"                                                         \
  "   AND PV.IMPRIME_CANHOTO_PENDENTE_FAT = 1\n"                                                           \
  "   AND TRUNC(SYSDATE) - TRUNC(NVL(NS.DATA_SAIDA, NF.DATA_EMISSAO)) >= NVL(PV.CANHOTO_PENDENTE_DIAS, 0)\n" \
  "   AND C.CODIGO_CLIENTE (+) = NS.CODIGO_CLIENTE\n"                                                      \
  "   AND E.CODIGO_EMPRESA (+) = NF.CODIGO_EMPRESA\n"

// Automatic invoices of load lists and manual invoices.
const std::string kSqlCanhotosPendentes = std::string("SELECT P.*\n  FROM (") +
                                          NF_CANHOTOS_PENDENTES("NS.ORIGEM = 'A' AND NS.SEQUENCIAL_ROMANEIO IS NOT NULL") +
                                          "        UNION ALL\n" + NF_CANHOTOS_PENDENTES("NS.ORIGEM = 'M'") +
                                          "       ) P\n ORDER BY P.NOME_CLIENTE, P.DATA_EMISSAO, P.NUMERO_DOCUMENTO";

// Held both while the lookup is replaced and while it is called, so one thread cannot swap it in
// the middle of another's search.
std::mutex procuraLock;
// Built at the first call, so the lookup can be set even while other static objects are still
// being initialised.
TF_eDoc::TProcuraExportacaoDuplicata& Procura() {
  static TF_eDoc::TProcuraExportacaoDuplicata procura;
  return procura;
}

// Returns null when no lookup was set or when the lookup gives nothing for the name;
// imprimirDuplicatas turns both into its load error. The lookup runs under the lock and must not
// call SetProcuraExportacaoDuplicata, since the mutex is not recursive. The exporter itself is
// called later, without the lock.
TF_eDoc::TExportacaoDuplicata ExportacaoDuplicata(const std::string& nome) {
  std::lock_guard<std::mutex> hold(procuraLock);
  return Procura() ? Procura()(nome) : nullptr;
}

report::TRDBText* CampoRelatorio(report::TBand* b, const std::string& campo, double x, double y, double largura,
                                 const std::string& formato = "") {
  // The control's name joins band and field: NOME_CLIENTE on ppDetailVoucher becomes
  // ppDetailVoucherNOME_CLIENTE. The same field can thus appear on several bands, but placing it
  // twice on one band would repeat the name.
  auto* t = b->Add<report::TRDBText>(b->Name + campo);
  t->DataField = campo;
  t->Left = x;
  t->Top = y;
  t->Width = largura;
  // Leaves some air around the 9 point font set below: 9 x 1.3 gives a box of 11.7 points.
  t->Height = report::Pt(9) * 1.3;
  t->Font.Size = 9;
  t->DisplayFormat = formato;
  return t;
}

// Only reserves a box of 30 by 15 mm; the image is handed to RelatorioBeforePrint each time its
// band is about to print.
report::TRImage* LogoRelatorio(report::TBand* b, const std::string& nome) {
  auto* img = b->Add<report::TRImage>(nome);
  img->Width = report::Mm(30);
  img->Height = report::Mm(15);
  img->Stretch = true;
  return img;
}

}  // namespace

// Replaces the earlier lookup; an empty function switches the exporters off.
void TF_eDoc::SetProcuraExportacaoDuplicata(TProcuraExportacaoDuplicata procura) {
  std::lock_guard<std::mutex> hold(procuraLock);
  Procura() = std::move(procura);
}

void TF_eDoc::PreparaDocumentos() {
  // Called at each click, but the work is done once: text in the first query marks it as done.
  // Without this test a second click would create both reports and their bands again.
  if (Q_Impressao_Duplicata.SQL.Count() > 0) return;
  consulta::Prepara(Q_Impressao_Duplicata, "Q_Impressao_Duplicata", kSqlImpressaoDuplicata);
  consulta::Prepara(Q_Impressao_Duplicata_MetodoC, "Q_Impressao_Duplicata_MetodoC", kSqlImpressaoDuplicataMetodoC);
  consulta::Prepara(Q_DuplicataSemTitulo, "Q_DuplicataSemTitulo", kSqlDuplicataSemTitulo);
  consulta::Prepara(Q_Duplicata_Marchant, "Q_Duplicata_Marchant", kSqlDuplicataMarchant);
  consulta::Prepara(Q_VerificaMarchant, "Q_VerificaMarchant", kSqlVerificaMarchant);
  consulta::Prepara(QVoucher, "QVoucher", kSqlVoucher);
  consulta::Prepara(Q_Relatorio, "Q_Relatorio", kSqlCanhotosPendentes);

  // The return voucher.
  ppVoucher = ui::Create<report::TReport>(this);
  ppVoucher->Name = "ppVoucher";
  ppVoucher->Title = "Voucher";
  ppVoucher->SetDataSet(&QVoucher);
  auto* cab = ppVoucher->AddBand(report::TBandType::btTitle, "ppHeaderVoucher", 70);
  auto* logoVoucher = LogoRelatorio(cab, "imgLogoVoucher");
  RotuloRelatorio(cab, "lblTituloVoucher", "VOUCHER DE DEVOLUÇÃO", report::Mm(35), 4, 14, true);
  CampoRelatorio(cab, "NOME_EMPRESA", report::Mm(35), 30, 400);
  // The image pointer is captured by value because the handler lives on with the band, long after
  // this method's local variables are gone.
  cab->BeforePrint = [logoVoucher](report::TBand&, bool&) { RelatorioBeforePrint(*logoVoucher); };
  auto* d = ppVoucher->AddBand(report::TBandType::btDetail, "ppDetailVoucher", 70);
  RotuloRelatorio(d, "lblClienteVoucher", "Cliente:", 0, 0, 9, false);
  CampoRelatorio(d, "NOME_CLIENTE", 80, 0, 400);
  RotuloRelatorio(d, "lblNotaVoucher", "Nota Fiscal:", 0, 16, 9, false);
  CampoRelatorio(d, "NUMERO_DOCUMENTO", 80, 16, 100);
  RotuloRelatorio(d, "lblDevolucaoVoucher", "Devolução:", 200, 16, 9, false);
  CampoRelatorio(d, "NOTA_DEVOLUCAO", 270, 16, 100);
  RotuloRelatorio(d, "lblValorVoucher", "Valor do Crédito:", 0, 32, 9, false);
  CampoRelatorio(d, "VALOR_VOUCHER", 100, 32, 120, "#,##0.00");
  CampoRelatorio(d, "MOTIVO", 0, 48, 500);

  // The pending stubs.
  ppRelatorio = ui::Create<report::TReport>(this);
  ppRelatorio->Name = "ppRelatorio";
  ppRelatorio->Title = "Canhotos Pendentes";
  ppRelatorio->SetDataSet(&Q_Relatorio);
  auto* cabr = ppRelatorio->AddBand(report::TBandType::btPageHeader, "ppHeaderRelatorio", 60);
  auto* logoRelatorio = LogoRelatorio(cabr, "imgLogoRelatorio");
  RotuloRelatorio(cabr, "lblTituloRelatorio", "CANHOTOS PENDENTES", report::Mm(35), 4, 14, true);
  cabr->BeforePrint = [logoRelatorio](report::TBand&, bool&) { RelatorioBeforePrint(*logoRelatorio); };
  auto* dr = ppRelatorio->AddBand(report::TBandType::btDetail, "ppDetailRelatorio", 18);
  CampoRelatorio(dr, "NOME_CLIENTE", 0, 0, 260);
  CampoRelatorio(dr, "NUMERO_DOCUMENTO", 270, 0, 80);
  CampoRelatorio(dr, "SERIE", 355, 0, 30);
  CampoRelatorio(dr, "DATA_EMISSAO", 390, 0, 80, "dd/mm/yyyy");
  CampoRelatorio(dr, "VALOR_TOTAL", 475, 0, 90, "#,##0.00");
  CampoRelatorio(dr, "ROMANEIO", 570, 0, 80);
}

// Reads key list 9, so it must be asked after documentosNotas has filled that list and before it
// is cleared. COUNT(*) yields one row even when nothing matches, so the first field can be read
// without an empty test. One open receivable among ten settled ones makes the answer false.
bool TF_eDoc::semTitulosEmAberto() {
  db::TQuery q;
  consulta::Prepara(q, "Q_TitulosEmAberto",
                    "SELECT COUNT(*) QTDE\n"
                    "  FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVA_FIN.TITULO_RECEBER T\n"
                    " WHERE R.SEQUENCIAL_NOTA_SAIDA IN (SELECT CI.NUMERO FROM KORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 9)\n"
                    "   AND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
                    "   AND T.DATA_BAIXA IS NULL");
  q.Open();
  return q.Fields()[0].AsInteger() == 0;
}

void TF_eDoc::btnDocumentosClick(ui::TObject*) {
  PreparaDocumentos();
  const std::string tipo = retornarTipoRemessa();
  if (tipo == "PM" || tipo == "PA") {
    registrarBoletosPlugBoleto();
    return;
  }
  if (tipo != "SM") return;
  core::Variant pais = RetornaConfiguracao("CODIGO_PAIS_EMPRESA");
  const bool painelPapel = !pais.IsNullOrEmpty() && pais.AsInteger() == 5860;
  // One helper serves both directions, so the set of controls switched off is also the set
  // switched on again.
  auto habilita = [this, painelPapel](bool habilitar) {
    if (painelPapel) habilitaControlesImpressao(habilitar, 0);
    else habilitarBotoes(habilitar, false);
  };
  habilita(false);
  // Brings the controls back on each way out, including a refusal or an error thrown from either
  // road. `habilita` is captured by reference and outlives the guard, since it is declared before
  // it.
  core::ScopeGuard reabilita([&habilita] { habilita(true); });
  // The MDF-e tab takes the CT-e road too; the invoice road is for the remaining case.
  if (abaCTeVisivel() || abaMDFeVisivel()) documentosCTe();
  else documentosNotas();
}

void TF_eDoc::documentosCTe() {
  db::TQuery& ctes = selecionarCTe();
  // Emptied first, so that CT-es of an earlier click do not stay among the selected ones.
  LimpaClausulaIn(16);
  for (ctes.First(); !ctes.Eof(); ctes.Next()) InsereClausulaIn(16, ctes.FieldByName("ID_CTE").Value());
  {
    // The inner block ends the dialog's life before the next step starts.
    auto dialogo = ui::CreateOwned<TF_eDocImpressaoDocumentos>(this);
    dialogo->Gerenciador = this;
    dialogo->ShowModal();
  }
  // The dialog's modal result is not consulted, so this step follows however the dialog was
  // closed.
  geraNotaEntradaCartaFrete();
}

// Picks the duplicata query for the whole run from the first row of Q_Documentos_Financeiros,
// which must be freshly opened. Outside FRIG and SOAP it is Q_Impressao_Duplicata. Within them,
// MARCHANT above 0 or DISTRIBUIR "C" gives Q_Duplicata_Marchant; otherwise it is the MetodoC
// query, replaced by Q_DuplicataSemTitulo when the load list has orders sold by representatives of
// commission type 3.
void TF_eDoc::escolherSqlDuplicata() {
  // Remembers whether there is a row to read. Without one the company comes from the current
  // document and the other values take neutral defaults.
  const bool linha = Q_Documentos_Financeiros.Active() && !Q_Documentos_Financeiros.IsEmpty();
  Q_Documentos_Financeiros.First();
  const double empresa = linha ? Numero(Q_Documentos_Financeiros, "CODIGO_EMPRESA")
                               : static_cast<double>(EmpresaDocumentoCorrenteInteira());
  const std::string ramo = core::Trim(RetornaRamoAtividade(empresa));
  db::TQuery* escolhida = &Q_Impressao_Duplicata;
  if (ramo == "FRIG" || ramo == "SOAP") {
    const double marchant = linha ? Numero(Q_Documentos_Financeiros, "MARCHANT") : 0;
    const std::string distribuir =
        linha ? core::Trim(Q_Documentos_Financeiros.FieldByName("DISTRIBUIR").AsString()) : std::string();
    // MARCHANT 0 with DISTRIBUIR "N" enters here, as does the case without a row (0 and empty
    // text); MARCHANT 2, or DISTRIBUIR "C", goes to the else.
    if (!(marchant > 0) && distribuir != "C") {
      escolhida = &Q_Impressao_Duplicata_MetodoC;
      Q_VerificaMarchant.Close();
      // Without a row the parameter is null. A comparison with null matches no order in SQL, so
      // the count is 0 and the MetodoC query stays chosen.
      Q_VerificaMarchant.ParamByName("SEQUENCIAL_ROMANEIO")
          .SetValue(linha ? Q_Documentos_Financeiros.FieldByName("SEQUENCIAL_ROMANEIO").Value()
                          : core::Variant::Null());
      Q_VerificaMarchant.Open();
      if (Q_VerificaMarchant.Fields()[0].AsInteger() > 0) escolhida = &Q_DuplicataSemTitulo;
    } else {
      escolhida = &Q_Duplicata_Marchant;
    }
  }
  // Only the text is handed on. It can be chosen before key list 8 is filled, because the list is
  // read when the query is opened.
  sql_impressao_duplicata = escolhida->SQL.Text();
}

// The result says whether the run may go on, not whether something was printed. It is true with no
// layout configured, after the standard report and after an exporter that could not be loaded; it
// is false only for a layout name not known here, and documentosNotas then stops.
bool TF_eDoc::imprimirDuplicatas(IImpressaoBoleto& tela) {
  // Trimmed and put in capitals, so that " padrao " in the configuration still matches "PADRAO".
  const std::string layout = core::UpperCase(core::Trim(consulta::Texto(RetornaConfiguracao("IMPRIME_DUPLICATA"))));
  if (layout.empty()) return true;
  if (layout == "PADRAO") {
    tela.VisualizarDuplicata();
    return true;
  }
  for (const char* nome : kLayoutsDuplicata) {
    if (layout != nome) continue;
    try {
      TExportacaoDuplicata exportacao = ExportacaoDuplicata(nome);
      // A missing exporter is raised as a load error, so that it ends in the same handler as one
      // coming from the exporter itself.
      if (!exportacao) throw ErroCarregandoDll("erro tratado");
      // The exporter receives the address of the global F_eDoc pointer, not the form, so it has
      // one more level to follow.
      exportacao(&F_eDoc);
    } catch (const ErroCarregandoDll&) {
      // The slips, voucher and stubs still follow.
      ui::MessageDlg("Não foi possível executar a impressão da(s) duplicata(s)!", ui::TMsgDlgType::mtError,
                     ui::mbOK);
    }
    return true;
  }
  Aviso("Layout de Duplicata (" + layout +
        ") não homologado para o eDoc! Verifique os parametros de configuração do sistema.");
  return false;
}

void TF_eDoc::documentosNotas() {
  db::TQuery& selecao = selecionarNFe();
  LimpaClausulaIn(7);
  for (selecao.First(); !selecao.Eof(); selecao.Next())
    InsereClausulaIn(7, selecao.FieldByName("ID_NOTA_FISCAL").Value());
  // The run's working lists go with it, whatever ends it.
  core::ScopeGuard limpa([] {
    for (int chave : {7, 8, 9}) LimpaClausulaIn(chave);
  });
  // Reopened after key list 7 is complete and before escolherSqlDuplicata, which decides from the
  // first row.
  Reabre(Q_Documentos_Financeiros);
  escolherSqlDuplicata();
  LimpaClausulaIn(8);
  LimpaClausulaIn(9);
  int duplicatas = 0, boletos = 0;
  for (Q_Documentos_Financeiros.First(); !Q_Documentos_Financeiros.Eof(); Q_Documentos_Financeiros.Next()) {
    // Only an exact "S" counts as duplicata; any other text, an empty one included, means slip.
    // Rows with "S", "N" and an empty text end as duplicatas 1 and boletos 2, with one note in
    // list 8 and two in list 9.
    const bool duplicata = Q_Documentos_Financeiros.FieldByName("DUPLICATA").AsString() == "S";
    // Lists 8 and 9 hold output note numbers, not the invoice ids of list 7, because that is the
    // column the duplicata and receivable queries match on.
    InsereClausulaIn(duplicata ? 8 : 9, Q_Documentos_Financeiros.FieldByName("SEQUENCIAL_NOTA_SAIDA").Value());
    ++(duplicata ? duplicatas : boletos);
  }
  std::unique_ptr<IImpressaoBoleto> tela = ServicosBoletos().CriarImpressaoBoleto();
  // Covers the early ways out. On the normal path the form is released further down, and resetting
  // the empty pointer again does nothing.
  core::ScopeGuard libera([&tela] { tela.reset(); });
  Q_Documentos_Financeiros.First();
  tela->SetEmpresa(Q_Documentos_Financeiros.IsEmpty() ? static_cast<double>(EmpresaDocumentoCorrenteInteira())
                                                      : Numero(Q_Documentos_Financeiros, "CODIGO_EMPRESA"));
  tela->SetEnviaBoletoApenasSeNaoExistir(false);
  // The layout is looked at only when some note is charged by duplicata, so an unknown layout does
  // not stop a run made of slips alone.
  if (duplicatas > 0 && !imprimirDuplicatas(*tela)) return;

  // A refusal (its warning shown) ends the action: the lists are cleared
  // and the slip form released on the way out.
  db::TQuery& autorizadas = selecionarNFe();
  autorizadas.First();
  // Stands after the duplicatas, so what a refusal holds back is the slips, the voucher and the
  // pending stubs.
  verificaSelecaoAutorizada(autorizadas);
  if (boletos > 0) {
    // Asked first, so the homologation check runs only when there is an open receivable to print a
    // slip for. Both come before the key lists are cleared.
    if (semTitulosEmAberto())
      Aviso("Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser feito direto no programa "
            "de Títulos a Receber.");
    else if (verificarHomologacaoBoletos())
      tela->GerenciarGeracaoBoleto(TOperacaoBoleto::opVisualizar, true, false);
  }

  // The voucher of the current invoice.
  db::TQuery* corrente = documentoCorrente();
  // Null when there is no current document or its dataset lacks the field, as FindField gives null
  // instead of raising. The null parameter then matches no voucher and nothing is shown.
  const db::TField* nota = corrente ? corrente->FindField("ID_NOTA_FISCAL") : nullptr;
  QVoucher.Close();
  QVoucher.ParamByName("ID_NOTAFISCAL").SetValue(nota ? nota->Value() : core::Variant::Null());
  QVoucher.Open();
  if (!QVoucher.IsEmpty()) {
    ppVoucher->DeviceType = "Screen";
    ppVoucher->Print();
  }
  // Done here as well as in the guard, so that the lists and the slip form are gone before the
  // pending stubs, which need neither; clearing again at the end changes nothing.
  for (int chave : {7, 8, 9}) LimpaClausulaIn(chave);
  tela.reset();

  try {
    // Draws on key list 14, which this method does not fill. With that list empty the query has no
    // rows and no report opens.
    Reabre(Q_Relatorio);
    if (!Q_Relatorio.IsEmpty()) {
      ppRelatorio->DeviceType = "Screen";
      ppRelatorio->Print();
    }
  } catch (const std::exception&) {
    // The pending stubs are an extra: their failure ends nothing.
  }
}

}  // namespace nf::edoc
