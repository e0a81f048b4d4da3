// The certificate and permit print-parameter window.
#include "certificates/ParametrosImpressaoCertificado.h"

#include <utility>

#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "platform/host/GeometriaImpressao.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::certificados {

namespace {

// Runs the window in which the user completes the print data of one invoice, and hands the
// invoice's items to a layout found by name. Showing the window loads the company's defaults; a
// print click opens the items, sets the page geometry, opens the print job and, if none is
// running, a transaction, then calls the layout. The layout receives a temporary host form whose
// print and item pointers lead to this window's own objects, so what it prints through them goes
// into the job opened here. The lookup that turns a name into a layout is set from outside and
// must be in place before printing, or the dispatch ends in an error box.
constexpr const char* kSemTipo = "Informe o tipo de Documento para imprimir!";
constexpr const char* kSemProdutos = "Não há produtos para imprimir!";
constexpr const char* kFalhaCertificado = "Não foi possível executar a impressão do(s) certificado(s) sanitário!";
constexpr const char* kFalhaGuia = "Não foi possível executar a impressão da(s) guia(s) de transito!";
constexpr const char* kGuiaPalvera = "ex_impressao_guia_transito_palvera";

// One lookup shared by all windows. As a static inside the function it is built on first use, so
// it can be set during program start without depending on the order in which files are
// initialised.
TProcuraExportacao& Procura() {
  static TProcuraExportacao procura;
  return procura;
}

// Trimmed, so that blanks around a stored name spoil neither the comparison with a known layout
// nor the lookup.
std::string Configuracao(const char* coluna) { return core::Trim(consulta::Texto(RetornaConfiguracao(coluna))); }

// The manual items of the invoice, one row per description and product, with
// every column the layouts read: the shipment data the user typed here come
// in as parameters.
const char* const kSqlItens =
    "SELECT NVL(PROD.DESCRICAO_CERTIFICADO, ITEM.DESCRICAO) DESCRICAO,\n"
    "       DECODE(ITEM.CODIGO_PRODUTO, NULL, ITEM.CODIGO_UNIDADE_MEDIDA, PROD.ESPECIE_VOLUME) NATUREZA_VOLUME,\n"
    "       DECODE(ITEM.CODIGO_PRODUTO, NULL, ITEM.CODIGO_UNIDADE_MEDIDA, PROD.ESPECIE_VOLUME) EMBALAGEM,\n"
    "       E.CIDADE || ' - ' || E.UF PONTO_EMBARQUE, E.CIDADE, E.ENDERECO ENDERECO_ORIGEM,\n"
    "       E.RAZAO_SOCIAL REMETENTE, E.RAZAO_SOCIAL EMBARCADOR, NOTA.MARCA,\n"
    "       NVL(:ESTABELECIMENTO_ORIGEM, E.ESTABELECIMENTO_ORIGEM) ESTABELECIMENTO_ORIGEM,\n"
    "       TO_CHAR(E.SIF) SIF, TO_CHAR(E.SIF) SIF_EMPRESA, E.NOME_FANTASIA,\n"
    "       C.NOME CONSIGNATARIO, C.CIDADE || ' - ' || C.UF DESTINO, C.ENDERECO ENDERECO_DESTINO,\n"
    "       TO_CHAR(NOTA.NOTA_SAIDA) NOTAS,\n"
    "       SUM(ITEM.QUANTIDADE) QUANTIDADE, SUM(ITEM.PESO) PESO, NOTA.DATA_EMISSAO,\n"
    "       SUM(ITEM.QUANTIDADE) NUMERO_VOLUMES, SUM(ITEM.QUANTIDADE) QTDE_ITEM_NOTA,\n"
    "       (SELECT SUM(T.QUANTIDADE) FROM KORVA_MAT.ITEM_NOTA_SERVICO T\n"
    "         WHERE T.SEQUENCIAL_NOTA_SAIDA = NOTA.SEQUENCIAL_NOTA_SAIDA) QUANTIDADE_TOTAL,\n"
    "       (SELECT SUM(T.PESO) FROM KORVA_MAT.ITEM_NOTA_SERVICO T\n"
    "         WHERE T.SEQUENCIAL_NOTA_SAIDA = NOTA.SEQUENCIAL_NOTA_SAIDA) PESO_TOTAL,\n"
    "       :MEIO_TRANSPORTE MEIO_TRANSPORTE, :PLACA_VEICULO PLACA_VEICULO, :PLACA_VEICULO PLACAS,\n"
    "       :HORA_LACRE HORA_LACRE, :NUMERO_LACRE NUMERO_LACRE,\n"
    "       PED.OBSERVACAO_CERTIFICADO, NOTA.SEQUENCIAL_PEDIDO, PROD.SEQUENCIAL_PRODUTO, NOTA.CODIGO_EMPRESA,\n"
    "       PROD.PRODUCAO_VALIDADE producao_validade_produto\n"
    "  FROM KORVA_MAT.NOTA_SAIDA NOTA, KORVA_MAT.ITEM_NOTA_SERVICO ITEM, KORVA_VEN.PRODUTO PROD,\n"
    "       KORVA_FIN.CLIENTE C, KORVA_FIS.EMPRESA E, KORVA_VEN.PEDIDO PED\n"
    " WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = :NOTA_SAIDA\n"
    "   AND NOTA.STATUS = 'I'\n"
    "   AND ITEM.SEQUENCIAL_NOTA_SAIDA = NOTA.SEQUENCIAL_NOTA_SAIDA\n"
    "   AND PROD.CODIGO_PRODUTO (+) = ITEM.CODIGO_PRODUTO\n"
    "   AND C.CODIGO_CLIENTE (+) = NOTA.CODIGO_CLIENTE\n"
    "   AND E.CODIGO_EMPRESA = NOTA.CODIGO_EMPRESA\n"
    "   AND PED.SEQUENCIAL_PEDIDO (+) = NOTA.SEQUENCIAL_PEDIDO\n"
    " GROUP BY NVL(PROD.DESCRICAO_CERTIFICADO, ITEM.DESCRICAO), ITEM.CODIGO_PRODUTO, ITEM.CODIGO_UNIDADE_MEDIDA,\n"
    "          PROD.ESPECIE_VOLUME, E.CIDADE, E.UF, E.ENDERECO, E.RAZAO_SOCIAL, NOTA.MARCA,\n"
    "          E.ESTABELECIMENTO_ORIGEM, E.SIF, E.NOME_FANTASIA, C.NOME, C.CIDADE, C.UF, C.ENDERECO,\n"
    "          NOTA.NOTA_SAIDA, NOTA.DATA_EMISSAO, NOTA.SEQUENCIAL_NOTA_SAIDA, PED.OBSERVACAO_CERTIFICADO,\n"
    "          NOTA.SEQUENCIAL_PEDIDO, PROD.SEQUENCIAL_PRODUTO, NOTA.CODIGO_EMPRESA, PROD.PRODUCAO_VALIDADE\n";

// The Palvera permit's order: the products by their code, as the invoice
// lists them.
const std::string kSqlItensQuelmar = std::string(kSqlItens) + " ORDER BY ITEM.CODIGO_PRODUTO, DESCRICAO";

// Reopens one of the host form's queries with this window's statement. Any earlier text is closed
// and cleared first, so nothing of it is left in front of the new lines. The company is offered to
// every statement but bound only where EMPRESA is declared; the lot query for Q_SIF, for one, has
// no such parameter.
void Abre(db::TQuery& q, const char* nome, std::initializer_list<std::string> linhas, int empresa) {
  q.Close();
  q.SQL.Clear();
  consulta::Prepara(q, nome, linhas);
  consulta::LigaSeDeclarado(q, "EMPRESA", core::Variant(static_cast<int64_t>(empresa)));
  q.Open();
}

}  // namespace

// Replaces the earlier lookup for windows already open as well, since they ask for it at each
// print.
void SetProcuraExportacao(TProcuraExportacao procura) { Procura() = std::move(procura); }
const TProcuraExportacao& ProcuraExportacao() { return Procura(); }

// Builds the controls and prepares the statements but opens no query; the defaults are read in
// FormShow and the items at each print.
TF_Rel_Nota_Avulsa_Certificado_Inspecao::TF_Rel_Nota_Avulsa_Certificado_Inspecao(ui::TComponent* owner,
                                                                                 int codigoEmpresa,
                                                                                 int64_t sequencialNotaSaida,
                                                                                 int64_t notaSaida)
    : TF_Print_Form(owner), empresa_(codigoEmpresa), sequencialNota_(sequencialNotaSaida), notaSaida_(notaSaida) {
  Name = "F_Rel_Nota_Avulsa_Certificado_Inspecao";
  SetCaption("Parâmetros de Impressão do Certificado / Guia");

  // Gives a field its label and ties the two together. The field already exists when the label is
  // made, so it is taken off the window and put back to come after its label among the window's
  // controls.
  auto campo = [this](auto* c, const std::string& rotulo) {
    auto* l = ui::Place<ui::TLabel>(*this, this, "Lbl" + c->Name);
    l->SetCaption(rotulo);
    l->FocusControl = c;
    c->SetParent(nullptr);
    c->SetParent(this);
    return c;
  };
  rgTipoDocumento = ui::Place<host::TcxRadioGroup>(*this, this, "rgTipoDocumento");
  rgTipoDocumento->SetCaption("Tipo de Documento");
  // The order of these two entries is relied on elsewhere: index 0 is the permit and 1 the
  // certificate in B_VisualizaClick, and the host form receives the same index, from which
  // LetraDocumento picks its letter.
  rgTipoDocumento->Items.Add("Guia Trânsito");
  rgTipoDocumento->Items.Add("Certificado Sanitário");
  edSerie = campo(ui::Place<ui::TEdit>(*this, this, "edSerie"), "Série");
  // Stands only until FormShow finds a parameter row for the company; without one, this text and
  // the temperature below remain.
  edSerie->SetText("1");
  edGrau1 = campo(ui::Place<ui::TEdit>(*this, this, "edGrau1"), "Temperatura");
  edGrau1->SetText("0");
  edGrau2 = campo(ui::Place<ui::TEdit>(*this, this, "edGrau2"), "Unidade");
  edGrau2->SetText("GRAUS");
  edVias = campo(ui::Place<ui::TNumEdit>(*this, this, "edVias"), "Vias");
  edVias->SetDecimals(0);
  AdrockDateTimeEdit3 = campo(ui::Place<host::TcxTimeEdit>(*this, this, "AdrockDateTimeEdit3"), "Hora da Lacração");
  edNumeroLacre = campo(ui::Place<ui::TEdit>(*this, this, "edNumeroLacre"), "Número do Lacre");
  edtEstabelecimentoOrigem =
      campo(ui::Place<ui::TEdit>(*this, this, "edtEstabelecimentoOrigem"), "Estabelecimento de Origem");
  edtEstabelecimentoOrigem->CharCase = ui::TEditCharCase::ecUpperCase;
  edMeioTransporte = campo(ui::Place<ui::TEdit>(*this, this, "edMeioTransporte"), "Meio de Transporte");
  edMeioTransporte->CharCase = ui::TEditCharCase::ecUpperCase;
  edPlaca = campo(ui::Place<ui::TEdit>(*this, this, "edPlaca"), "Placa");
  edPlaca->CharCase = ui::TEditCharCase::ecUpperCase;
  Memo1 = campo(ui::Place<ui::TMemo>(*this, this, "Memo1"), "Observações");
  EdtSif = ui::Place<ui::TEdit>(*this, this, "EdtSif");
  LblSIF = ui::Place<ui::TLabel>(*this, this, "LblSIF");
  LblSIF->SetCaption("S.I.F.");
  LblSIF->FocusControl = EdtSif;
  // Detached and attached again for the same reason as in `campo`, which is not used here because
  // LblSIF is kept as a member, to be hidden together with its field.
  EdtSif->SetParent(nullptr);
  EdtSif->SetParent(this);

  RDprint1 = ui::Place<print::TRDprint>(*this, nullptr, "RDprint1");
  // A starting geometry only; each print applies the one of its document and layout before the job
  // is opened.
  host::AplicaGeometria(*RDprint1, host::kGeometriaJanela);

  consulta::Prepara(Q_Relatorio, "Q_Relatorio", std::string(kSqlItens) + " ORDER BY DESCRICAO");
  // Used as a store for its text: B_VisualizaClick copies this SQL into Q_Relatorio, and that is
  // the query that gets opened.
  consulta::Prepara(Q_RelatorioQuelmar, "Q_RelatorioQuelmar", kSqlItensQuelmar);
  consulta::Prepara(Q_Verifica_Imprime_Dados, "Q_Verifica_Imprime_Dados",
                    {"SELECT IMPRIME_DADOS_CERTIFICADO, CODIGO_EMPRESA",
                     "FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"});
  // The NVL defaults cover a row with empty columns, so an empty VIAS_CERTIFICADO shows 3 copies.
  // They do not cover a company without a row, where the query returns nothing at all.
  consulta::Prepara(Q_Parametro_Impressao, "Q_Parametro_Impressao",
                    {"SELECT /*PRG 6005*/ NVL(SERIE_CERTIFICADO, 1) SERIE,", "       NVL(GRAUS_CERTIFICADO, 0) GRAUS,",
                     "       NVL(VIAS_CERTIFICADO, 3) VIAS,", "       INFORMAR_NUMERO_SIF",
                     "  FROM KORVA_VEN.PARAMETROS", " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"});

  // The print button runs the same handler as the preview.
  B_Imprime->OnClick = [this](ui::TObject* s) { B_VisualizaClick(s); };
}

TF_Rel_Nota_Avulsa_Certificado_Inspecao::~TF_Rel_Nota_Avulsa_Certificado_Inspecao() {
  // A job still open when the window goes is dropped rather than completed. The pointer is tested
  // first, as there may be no print object to ask.
  if (RDprint1 && RDprint1->Aberto()) RDprint1->Abortar();
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::FormShow(ui::TObject* Sender) {
  TF_Print_Form::FormShow(Sender);
  for (db::TQuery* q : {&Q_Verifica_Imprime_Dados, &Q_Parametro_Impressao}) {
    // Closed before binding, so that showing the window again reads the parameters afresh.
    q->Close();
    q->ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa_);
    q->Open();
  }
  db::TQuery& p = Q_Parametro_Impressao;
  if (!p.IsEmpty()) {
    edSerie->SetText(p.FieldByName("SERIE").AsString());
    edGrau1->SetText(p.FieldByName("GRAUS").AsString());
    edVias->SetText(p.FieldByName("VIAS").AsString());
  }
  // The emptiness test comes first, so the column is read only when there is a row; no row means
  // the SIF field is not offered.
  const bool informaSif = !p.IsEmpty() && consulta::Inteiro(p, "INFORMAR_NUMERO_SIF") == 1;
  if (!informaSif) {
    // Cleared as well as hidden: PreencheCertificado copies this text to the host form without
    // looking at whether the field is visible.
    EdtSif->SetText("");
    EdtSif->SetVisible(false);
    LblSIF->SetVisible(false);
  } else {
    EdtSif->SetVisible(true);
    LblSIF->SetVisible(true);
    // The invoice's company, not the session's: the SIF printed is the
    // plant that issued the invoice.
    db::TQuery sif;
    consulta::Prepara(sif, "Q_SIF",
                      {"SELECT SIF", "FROM KORVA_FIS.EMPRESA", "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"});
    sif.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresa_);
    sif.Open();
    // A company without a row or without a SIF leaves the field blank for the user to fill in.
    EdtSif->SetText(!sif.IsEmpty() && !sif.FieldByName("SIF").IsNull() ? sif.FieldByName("SIF").AsString() : "");
  }
  // The defaults now live in the edit fields, and printing takes the values from there, including
  // what the user has changed.
  p.Close();
}

// Binds what the user typed and opens the items. The typed values come back as columns of every
// row, so a layout reads them like any other field of the dataset.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::AbreItens() {
  db::TQuery& q = Q_Relatorio;
  q.Close();
  // Blank input is sent as Null, not as text. This is what lets NVL in the statement fall back to
  // the company's own ESTABELECIMENTO_ORIGEM when the user leaves that field empty.
  auto texto = [](const std::string& s) { return s.empty() ? core::Variant::Null() : core::Variant(s); };
  std::string meio = edMeioTransporte->Text();
  // The plate is added to the transport text and also sent alone: "CAMINHAO" with plate "ABC"
  // gives "CAMINHAO PLACA: ABC" in MEIO_TRANSPORTE and "ABC" in PLACA_VEICULO.
  if (!edPlaca->Text().empty()) meio += " PLACA: " + edPlaca->Text();
  const core::TDateTime lacre = AdrockDateTimeEdit3->Time();
  consulta::LigaSeDeclarado(q, "ESTABELECIMENTO_ORIGEM", texto(core::Trim(edtEstabelecimentoOrigem->Text())));
  consulta::LigaSeDeclarado(q, "MEIO_TRANSPORTE", texto(meio));
  consulta::LigaSeDeclarado(q, "PLACA_VEICULO", texto(edPlaca->Text()));
  // A time of 0 counts as not filled in, so 00:00 is sent as Null too. In the format, "nn" means
  // minutes, because "mm" would be the month.
  consulta::LigaSeDeclarado(q, "HORA_LACRE", texto(lacre != 0 ? core::FormatDateTime("hh:nn", lacre) : ""));
  consulta::LigaSeDeclarado(q, "NUMERO_LACRE", texto(edNumeroLacre->Text()));
  // Despite the parameter's name, it takes the invoice's sequence number, the key the statement
  // compares it with, and not the printed invoice number.
  q.ParamByName("NOTA_SAIDA").SetAsFloat(static_cast<double>(sequencialNota_));
  q.Open();
}

// Handles both print buttons. Everything that may stop the print for lack of input or items comes
// before the job and the transaction are opened, so those exits have nothing to undo.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::B_VisualizaClick(ui::TObject* Sender) {
  const int tipo = rgTipoDocumento->ItemIndex();
  // -1 means that no document type has been chosen.
  if (tipo == -1) {
    ui::MessageDlg(kSemTipo, ui::TMsgDlgType::mtInformation, ui::mbOK);
    return;
  }
  // Lasts for the window's life, whatever the type.
  if (Configuracao("imprime_guia_transito") == kGuiaPalvera) Q_Relatorio.SQL.SetText(Q_RelatorioQuelmar.SQL.Text());
  AbreItens();
  if (Q_Relatorio.IsEmpty()) {
    ui::MessageDlg(kSemProdutos, ui::TMsgDlgType::mtError, ui::mbOK);
    // Ends the click silently after the message, with neither a job nor a transaction begun.
    core::Abort();
  }
  // Both buttons end up here, and the sender is the only thing that tells them apart: a preview
  // for B_Visualiza, direct printing for any other.
  RDprint1->OpcoesPreview.Preview = Sender == B_Visualiza;

  host::TDocumentoImpressao documento;
  std::string nome;
  if (tipo == 0) {
    documento = host::TDocumentoImpressao::Guia;
    nome = Configuracao("imprime_guia_transito");
    // The answer feeds the geometry chosen below. The check may abort when it finds no products,
    // so it has to come before the job is opened.
    if (host::PerguntaComestivel(documento, nome)) layout_comestivel = VerificaProdutoComestivelNaoComestivel();
  } else if (tipo == 1) {
    documento = host::TDocumentoImpressao::Certificado;
    nome = Configuracao("imprime_certificado_inspecao");
  } else {
    return;
  }
  // Must precede Abrir, so that the job starts with the page of the chosen document and layout.
  host::AplicaGeometria(*RDprint1, documento, nome, layout_comestivel);

  // The layout's lot stamps belong to this print: kept when the job
  // completed, undone when the layout failed; the job is closed either way.
  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  // A transaction already running belongs to whoever started it: the stamps then join it, and
  // neither commit nor rollback happens here.
  const bool propria = !banco.InTransaction();
  if (propria) banco.StartTransaction();
  RDprint1->Abrir();
  try {
    if (tipo == 0)
      ExecutaImpressaoGuia();
    else
      ExecutaImpressaoCertificado();
  } catch (...) {
    // The layout may have closed the job before failing, hence the test. The error is passed on
    // after the clean-up, so the caller still learns of it.
    if (RDprint1->Aberto()) RDprint1->Abortar();
    if (propria && banco.InTransaction()) banco.Rollback();
    throw;
  }
  // Kept apart from the block above because the failure here is that of closing the job itself:
  // only the stamps are undone, with no further attempt to abort the job.
  try {
    RDprint1->Fechar();
  } catch (...) {
    if (propria && banco.InTransaction()) banco.Rollback();
    throw;
  }
  // Comes only after Fechar has returned, so that lots are not left stamped for a print that could
  // not be completed. The transaction is asked for again because the layout ran in between and may
  // have ended it.
  if (propria && banco.InTransaction()) banco.Commit();
}

// Reads the edible mark from the products of the invoice's manual items. The join needs a product
// code, so items typed without one do not count, and an invoice made up only of those ends in the
// message and the abort.
int TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaProdutoComestivelNaoComestivel() {
  db::TQuery q;
  // The invoice itself (its sequence number): the invoice number alone
  // would take in every company's and series' invoices of that number.
  consulta::Prepara(q, "Q_Comestivel",
                    {"SELECT /*PRG#8939*/ DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL", "FROM KORVA_MAT.NOTA_SAIDA NOTA",
                     ", KORVA_MAT.ITEM_NOTA_SERVICO ITEM", ", KORVA_VEN.PRODUTO PROD",
                     "WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA",
                     "AND ITEM.CODIGO_PRODUTO = PROD.CODIGO_PRODUTO",
                     "AND NOTA.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA"});
  q.ParamByName("SEQUENCIAL_NOTA_SAIDA").SetAsFloat(static_cast<double>(sequencialNota_));
  q.Open();
  if (q.IsEmpty()) {
    ui::MessageDlg(kSemProdutos, ui::TMsgDlgType::mtError, ui::mbOK);
    core::Abort();
  }
  return consulta::Inteiro(q, "COMESTIVEL");
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ExecutaImpressaoCertificado() {
  Despacha("imprime_certificado_inspecao", kFalhaCertificado);
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ExecutaImpressaoGuia() {
  Despacha("imprime_guia_transito", kFalhaGuia);
}

// Finds the layout named in the given setting and runs it. An empty name, a lookup not set, a name
// it does not know and a loading error raised by it all end in the same message box and a normal
// return, without an exception for B_VisualizaClick.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::Despacha(const char* coluna, const char* mensagem) {
  TExportacaoCertificado exportacao = nullptr;
  try {
    const std::string nome = Configuracao(coluna);
    // Only the module's print exports that take the certificate form: any
    // other name, however the library exports it, is refused.
    if (!nome.empty() && Procura()) exportacao = Procura()(nome);
    // Caught a few lines below; its text is not shown, since the box displays `mensagem`. Throwing
    // brings a missing layout onto the same path as a loading error from the lookup.
    if (!exportacao) throw ErroCarregandoDll("erro tratado");
  } catch (const ErroCarregandoDll&) {
    ui::MessageDlg(mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
    return;
  }
  // Outside the try on purpose: an ErroCarregandoDll raised while the layout runs must not be
  // mistaken for a layout that was not found, but has to reach B_VisualizaClick, which aborts the
  // job and rolls back.
  ChamaLayout(exportacao);
}

// Lends this window's print object and item query to a temporary host form, calls the layout with
// it, and takes everything back whether the layout returns or throws.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ChamaLayout(TExportacaoCertificado exportacao) {
  auto* form = ui::Create<host::TF_CertificadoInspecao>(nullptr);
  // The form's own objects are remembered because PreencheCertificado overwrites these pointers;
  // they are put back before the form is freed, so it does not go while pointing at objects this
  // window owns.
  print::TRDprint* proprios[] = {form->RDprint1, form->RDprint2};
  db::TQuery* itensProprios = form->Q_RelatorioFrig;
  // Taken after B_VisualizaClick may have switched to the Palvera order, so restoring brings back
  // that text and not the one from the constructor.
  sqlItens_ = Q_Relatorio.SQL.Text();
  // Set up before the form is filled, so that a query failing in PreencheCertificado also frees
  // the form.
  core::ScopeGuard libera([&] {
    form->RDprint1 = proprios[0];
    form->RDprint2 = proprios[1];
    form->Q_RelatorioFrig = itensProprios;
    form->Free();
  });
  PreencheCertificado(*form);
  {
    // A layout may replace the item SQL of the form it gets; this window's
    // query keeps its own for the next print.
    core::ScopeGuard restaura([this] {
      // Runs before the form is released, as its block ends first. The query is closed and its
      // text replaced only if the layout really changed it.
      if (Q_Relatorio.SQL.Text() != sqlItens_) {
        Q_Relatorio.Close();
        Q_Relatorio.SQL.SetText(sqlItens_);
      }
    });
    // The layout takes the address of a form pointer. It gets a local copy, so the clean-up above
    // still holds the right form whatever is done to this variable.
    host::TF_CertificadoInspecao* variavel = form;
    exportacao(&variavel);
  }
}

// Sets the host form up as if the user had chosen the invoice's order there. The order matters:
// the key list is filled first, because the lot and order queries opened afterwards select through
// it.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::PreencheCertificado(host::TF_CertificadoInspecao& form) {
  form.RDprint1 = RDprint1;
  // Both print pointers lead to the same object, so a layout writing to either one writes into the
  // single open job.
  form.RDprint2 = RDprint1;
  form.Q_RelatorioFrig = &Q_Relatorio;

  // The invoice's order, when it has one, is the printed selection.
  db::TQuery& itens = Q_Relatorio;
  itens.First();
  // Emptied first, so that orders left from an earlier selection are not printed or stamped with
  // this invoice. An invoice without an order leaves key 0 empty, and statements limited to it
  // find nothing.
  LimpaClausulaIn(0);
  const bool temPedido = !itens.IsEmpty() && !itens.FieldByName("SEQUENCIAL_PEDIDO").IsNull();
  if (temPedido) InsereClausulaIn(0, core::Variant(itens.FieldByName("SEQUENCIAL_PEDIDO").AsFloat()));

  Abre(*form.Q_Empresa,
       "Q_Empresa",
       {"SELECT E.RAZAO_SOCIAL NOME_EMPRESA, E.CIDADE || ' - ' || E.UF CIDADE", "  FROM KORVA_FIS.EMPRESA E",
        " WHERE E.CODIGO_EMPRESA = :EMPRESA"},
       empresa_);
  // Empty columns become 0 because footers compare them as numbers: IMPRIME_DADOS_CERTIFICADO 1
  // with an empty SOMA_FRETE_NOTA counts as 1 and 0, which picks the certificate-data footer in
  // the Verrasco permit.
  Abre(*form.Q_Verifica_Imprime_Dados, "Q_Verifica_Imprime_Dados",
       {"SELECT NVL(IMPRIME_DADOS_CERTIFICADO, 0) IMPRIME_DADOS_CERTIFICADO, NVL(SOMA_FRETE_NOTA, 0) SOMA_FRETE_NOTA",
        "  FROM KORVA_VEN.PARAMETROS", " WHERE CODIGO_EMPRESA = :EMPRESA"},
       empresa_);
  Abre(*form.Q_SIF, "Q_SIF",
       {"SELECT DISTINCT LE.CODIGO_SIF SIF",
        "  FROM KORVA_VEN.ITEM_PEDIDO IP, KORVA_VEN.ITEM_PEDIDO_LOTE IPL, KORVA_PCP.LOTE_ENTRADA LE",
        " WHERE IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO",
        "   AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE",
        "   AND IP.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0)", " ORDER BY 1"},
       empresa_);
  Abre(*form.Q_Pedidos, "Q_Pedidos",
       {"SELECT SEQUENCIAL_PEDIDO, OBSERVACAO_CERTIFICADO", "  FROM KORVA_VEN.PEDIDO",
        " WHERE CODIGO_EMPRESA = :EMPRESA",
        "   AND SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0)", " ORDER BY 1"},
       empresa_);
  // The order is selected in the grid, as a clerk selects the host's: some
  // layouts take their orders from the grid's selection.
  form.DBGrid2->ClearSelection();
  // A grid without data keeps its empty selection. Otherwise all its rows are selected, which is
  // at most the invoice's one order, as Q_Pedidos is limited to key 0.
  if (ui::IGridData* grade = form.DBGrid2->Data())
    for (int r = 0; r < grade->RecordCount(); ++r) form.DBGrid2->SelectRow(r);
  // Layouts start from the first order, wherever selecting the rows has left the dataset.
  form.Q_Pedidos->First();

  form.AdrockRadioGroup1->SetItemIndex(rgTipoDocumento->ItemIndex());
  form.edSerie->SetText(edSerie->Text());
  form.edGrau1->SetText(edGrau1->Text());
  form.edGrau2->SetText(edGrau2->Text());
  form.edVias->SetText(edVias->Text());
  form.AdrockDateTimeEdit3->SetText(AdrockDateTimeEdit3->Text());
  form.edtEstabelecimentoOrigem->SetText(edtEstabelecimentoOrigem->Text());
  form.EdtSIF->SetText(EdtSif->Text());
  form.Memo1->SetText(Memo1->Text());

  // The printed invoice number, not the sequence number, serves as the document number; it is what
  // the lot stamp writes into NUMERO_DOCUMENTO.
  form.NumeroDocumento = static_cast<int>(notaSaida_);
  // Counts the selected orders, not the item rows: 1 when the invoice has an order, else 0.
  form.QuantidadeItens = temPedido ? 1 : 0;
  form.ChecouDiversos = false;
  form.ImprimeDiversos = false;
  // Totals over the whole invoice, unlike the page sums a layout keeps: rows of 10.5 and 4.5 give
  // a Total_Peso of 15. They start from zero because the loop only adds.
  form.Total_Peso = form.Total_Quantidade = 0;
  for (itens.First(); !itens.Eof(); itens.Next()) {
    form.Total_Peso += consulta::Numero(itens, "PESO");
    form.Total_Quantidade += consulta::Numero(itens, "QUANTIDADE");
  }
  // The loop has run to the end of the dataset, so it goes back: the consignee and destination
  // below are those of the first row.
  itens.First();
  form.Consignatario_Ini = consulta::Texto(itens, "CONSIGNATARIO");
  form.Destino_Ini = consulta::Texto(itens, "DESTINO");
}

}  // namespace nf::certificados
