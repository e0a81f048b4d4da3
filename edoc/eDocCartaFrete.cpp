// Freight letters and fuelling orders of the trip page: the letter's print
// with its register, draft reprints and second copies, the inbound notes of
// the printed letters, the fuelling-order print, and both reports.
//
// A first print's register rows are written in one transaction that is
// committed only once the report returned: a printer job that fails rolls
// them back, so the letters stay new (and get no inbound note). The preview
// registers the letters before it shows them, each row at once.
#include "edoc/Aviso.h"
#include "edoc/eDoc.h"
#include "edoc/eDocCartaFreteSql.h"
#include "edoc/eDocRelatorios.h"
#include "edoc/eDocRelatoriosViagem.h"
#include "edoc/DanfeConferencia.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

using consulta::Prepara;
using consulta::Texto;

// The warnings' boxes of each copy: without a CIOT each copy has its own.
const char* const kAtencao = "A T E N Ç Ã O";
// The first index is the copy and the second the line within its box. regrasCartaFrete skips a
// nullptr, which is how the third copy gets a single warning line.
const char* const kAvisosCartaFrete[3][2] = {
    {"VALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS", "EM ATÉ 10 DIAS DA EMISSÃO"},
    {"NO PAGAMENTO DE ADIANTAMENTO CHECAR NOTA FISCAL,", "PLACA E DADOS DO MOTORISTA"},
    {"NÃO VALE PARA RECEBIMENTO DE FRETE", nullptr},
};
const char* const kVias[3] = {"1ª VIA", "2ª VIA", "3ª VIA"};
// A copy is a third of the A4 page's printable height.
const double kAlturaVia = report::Mm(92);

// Active is tested first, so a query that was never opened counts as having no rows and IsEmpty is
// not asked of a closed dataset.
bool ComLinhas(const db::TDataSet& q) { return q.Active() && !q.IsEmpty(); }

report::TRLabel* Rotulo(report::TBand* b, const std::string& nome, const std::string& texto, double x, double y,
                        double tamanho = 8, bool negrito = false) {
  return RotuloRelatorio(b, nome, texto, x, y, tamanho, negrito);
}

// Binds the text to a dataset field by name, so a misspelt field is not caught by the compiler.
// The height follows the font: 8 points give a box of 10.4 points.
report::TRDBText* Campo(report::TBand* b, const std::string& nome, const std::string& campo, double x, double y,
                        double largura, const std::string& formato = "", double tamanho = 8) {
  auto* t = b->Add<report::TRDBText>(nome);
  t->DataField = campo;
  t->Left = x;
  t->Top = y;
  t->Width = largura;
  t->Height = report::Pt(tamanho) * 1.3;
  t->Font.Size = tamanho;
  t->DisplayFormat = formato;
  return t;
}

}  // namespace

// --- the reports ---------------------------------------------------------------------------------

TRelatoriosViagem::TRelatoriosViagem() {
  Prepara(Q_CartaFreteNotas, "Q_CartaFreteNotas", sqlcarta::Q_CartaFreteNotas);
  CriaCartaFrete();
  CriaAbastecimento();
}

void TRelatoriosViagem::CriaCartaFrete() {
  ppCartaFrete = ui::Create<report::TReport>(&Dono);
  ppCartaFrete->Name = "ppCartaFrete";
  ppCartaFrete->Title = "Carta Frete";
  ppCartaFrete->Page.TopMargin = ppCartaFrete->Page.BottomMargin = report::Mm(10);
  // One band holds all three copies, so one letter record fills one page: 3 x 92 mm = 276 mm,
  // against 297 - 2 x 10 = 277 mm left between the margins on A4. A taller copy would no longer
  // fit.
  ppDetalheCartaFrete = ppCartaFrete->AddBand(report::TBandType::btDetail, "ppDetalheCartaFrete", 3 * kAlturaVia);
  report::TBand* b = ppDetalheCartaFrete;
  using report::Mm;
  // Each pass draws the same layout one copy lower, with y at 0, 92 and 184 mm. Element names get
  // the suffix 1 to 3 to stay distinct within the band, while the field names stay the same, so
  // the three copies show the same record.
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    const double y = i * kAlturaVia;
    // Collects the elements that regrasCartaFrete shows or hides together as the letter's header,
    // and hands the element back so that the call can be chained. An element added without cab
    // stays visible when the header is dropped.
    auto cab = [this](report::TRElement* e) {
      Cabecalho.push_back(e);
      return e;
    };
    imgLogo[i] = b->Add<report::TRImage>("imgLogo" + n);
    imgLogo[i]->Left = 0;
    imgLogo[i]->Top = y;
    imgLogo[i]->Width = Mm(30);
    imgLogo[i]->Height = Mm(15);
    imgLogo[i]->Stretch = true;
    cab(imgLogo[i]);
    cab(Campo(b, "dbEmitenteNome" + n, "EMITENTE_NOME", Mm(32), y, Mm(95), "", 9))->Font.Style = ui::fsBold;
    cab(Rotulo(b, "lblCnpj" + n, "CNPJ:", Mm(32), y + Mm(5)));
    cab(Campo(b, "dbEmitenteCnpj" + n, "EMITENTE_CNPJ", Mm(42), y + Mm(5), Mm(35)));
    cab(Rotulo(b, "lblIE" + n, "I.E.:", Mm(80), y + Mm(5)));
    cab(Campo(b, "dbEmitenteIE" + n, "EMITENTE_IE", Mm(88), y + Mm(5), Mm(35)));
    cab(Rotulo(b, "lblEndereco" + n, "Endereço:", Mm(32), y + Mm(9)));
    cab(Campo(b, "dbEmitenteEndereco" + n, "EMITENTE_ENDERECO", Mm(48), y + Mm(9), Mm(80)));
    cab(Rotulo(b, "lblCep" + n, "CEP:", Mm(32), y + Mm(13)));
    cab(Campo(b, "dbEmitenteCep" + n, "EMITENTE_CEP_CIDADE", Mm(42), y + Mm(13), Mm(85)));

    // The title is kept in its own array and not collected by cab, because regrasCartaFrete sets
    // both its caption and its visibility by separate rules.
    lblTitulo[i] = Rotulo(b, "lblTituloCartaFrete" + n, "CARTA FRETE", Mm(130), y, 11, true);
    Rotulo(b, "lblNumero" + n, "Nº", Mm(130), y + Mm(6), 9, true);
    Campo(b, "dbNumeroCartaFrete" + n, "NUMERO_CARTA_FRETE", Mm(136), y + Mm(6), Mm(35), "", 9);
    Rotulo(b, "lblVia" + n, kVias[i], Mm(172), y, 9, true);
    // Left empty here; regrasCartaFrete fills it for letters with a CIOT and empties it again for
    // the others.
    lblRodoviarioBens[i] = Rotulo(b, "lblRodoviarioBens" + n, "", Mm(130), y + Mm(11), 9, true);

    cab(Rotulo(b, "lblAdiantamentoFrete" + n, "ADIANTAMENTO DE FRETE", 0, y + Mm(18), 9, true));
    cab(Rotulo(b, "lblRodoviarioBensCab" + n, "RODOVIARIO DE BENS", Mm(60), y + Mm(18), 9, true));
    cab(Rotulo(b, "lblMotorista" + n, "MOTORISTA", 0, y + Mm(23), 8, true));
    Campo(b, "dbMotoristaNome" + n, "MOTORISTA_NOME", Mm(22), y + Mm(23), Mm(80));
    Rotulo(b, "lblMotoristaCpf" + n, "CPF:", Mm(105), y + Mm(23));
    Campo(b, "dbMotoristaCpf" + n, "MOTORISTA_CPF", Mm(113), y + Mm(23), Mm(30));
    Rotulo(b, "lblCnh" + n, "CNH:", Mm(145), y + Mm(23));
    Campo(b, "dbCnh" + n, "CNH", Mm(153), y + Mm(23), Mm(35));
    Rotulo(b, "lblSubcontratado" + n, "CONTRATADO:", 0, y + Mm(28), 8, true);
    Campo(b, "dbSubcontratado" + n, "SUBCONTRATADO_NOME", Mm(22), y + Mm(28), Mm(80));
    Campo(b, "dbSubcontratadoDoc" + n, "SUBCONTRATADO_CPF_CNPJ", Mm(113), y + Mm(28), Mm(40));
    Rotulo(b, "lblPlacas" + n, "PLACAS:", 0, y + Mm(33), 8, true);
    // Binds VEICULO1_PLACA to VEICULO4_PLACA. The columns start 25 mm apart (22, 47, 72 and 97 mm)
    // and are 24 mm wide, which leaves 1 mm between plates.
    for (int v = 1; v <= 4; ++v)
      Campo(b, "dbPlaca" + std::to_string(v) + "_" + n, "VEICULO" + std::to_string(v) + "_PLACA",
            Mm(22 + 25 * (v - 1)), y + Mm(33), Mm(24));
    Rotulo(b, "lblOrigem" + n, "ORIGEM:", 0, y + Mm(38), 8, true);
    Campo(b, "dbExpedidor" + n, "EXPEDIDOR", Mm(22), y + Mm(38), Mm(165));
    Rotulo(b, "lblDestino" + n, "DESTINO:", 0, y + Mm(43), 8, true);
    Campo(b, "dbRecebedor" + n, "RECEBEDOR", Mm(22), y + Mm(43), Mm(165));
    Rotulo(b, "lblProduto" + n, "PRODUTO:", 0, y + Mm(48), 8, true);
    Campo(b, "dbProduto" + n, "PRODUTO_PREDOMINANTE", Mm(22), y + Mm(48), Mm(60));
    Campo(b, "dbQuantidade" + n, "QUANTIDADE_CARGA", Mm(85), y + Mm(48), Mm(30));
    Rotulo(b, "lblNotas" + n, "NOTAS FISCAIS:", Mm(118), y + Mm(48), 8, true);
    // The caption is a joined list that no single field holds, so this is a plain label and
    // regrasCartaFrete writes its text for each letter.
    lblNotasFiscais[i] = Rotulo(b, "lblNotasFiscais" + n, "", Mm(143), y + Mm(48));
    Rotulo(b, "lblCte" + n, "CTe:", 0, y + Mm(53), 8, true);
    Campo(b, "dbCte" + n, "NUMERO_DOCUMENTO", Mm(22), y + Mm(53), Mm(30));
    Rotulo(b, "lblEmissao" + n, "EMISSÃO:", Mm(55), y + Mm(53), 8, true);
    Campo(b, "dbEmissao" + n, "DATA_EMISSAO", Mm(72), y + Mm(53), Mm(30), "dd/mm/yyyy");

    // One amount of the grid below: its printed label and its dataset field. The field name also
    // goes into the names of both elements, so it must not repeat within the table.
    struct Valor {
      const char* rotulo;
      const char* campo;
    };
    static const Valor valores[] = {
        {"VALOR COMBINADO:", "VALOR_COMBINADO"}, {"TOTAL:", "TOTAL_SUBCONTRATACAO"},
        {"INSS:", "VALOR_INSS_SUBCONTRATADO"},   {"SEST/SENAT:", "VALOR_SEST_SENAT_SUBCONTRATADO"},
        {"IRRF:", "VALOR_IRRF_SUBCONTRATADO"},   {"PEDÁGIO:", "CARTA_FRETE_PEDAGIO_VALOR"},
        {"SEGURO:", "CARTA_FRETE_SEGURO_VALOR"}, {"ADIANTAMENTO:", "SUBCONTRATADO_ADIANTAMENTO"},
        {"SALDO A RECEBER:", "SALDO_RECEBER"},
    };
    // Fills two columns row by row: k / 2 is the row and k % 2 the column. PEDÁGIO at k = 5 lands
    // in row 2 on the right, at y + 66 mm. The nine entries end at y + 74 mm; a tenth would fit
    // beside the last, but an eleventh would start at y + 78 mm and run into the issuer's line at
    // y + 80 mm.
    for (size_t k = 0; k < std::size(valores); ++k) {
      const double vy = y + Mm(58 + 4 * static_cast<double>(k / 2));
      const double vx = Mm(k % 2 == 0 ? 0 : 58);
      Rotulo(b, std::string("lblValor") + valores[k].campo + n, valores[k].rotulo, vx, vy);
      Campo(b, std::string("db") + valores[k].campo + n, valores[k].campo, vx + Mm(28), vy, Mm(25), "#,0.00")
          ->Alignment = ui::TAlignment::taRightJustify;
    }
    // Frame of the warnings. The memo is inset by 1 mm on every side (119 against 118 mm, 70
    // against 72 mm wide), so a change of the box has to be carried over to it.
    auto* caixa = b->Add<report::TRShape>("shpAtencao" + n);
    caixa->Shape = report::TShapeType::stRectangle;
    caixa->Left = Mm(118);
    caixa->Top = y + Mm(58);
    caixa->Width = Mm(72);
    caixa->Height = Mm(18);
    mmAtencao[i] = b->Add<report::TRMemo>("mmAtencao" + n);
    mmAtencao[i]->Left = Mm(119);
    mmAtencao[i]->Top = y + Mm(59);
    mmAtencao[i]->Width = Mm(70);
    mmAtencao[i]->Height = Mm(16);
    mmAtencao[i]->Font.Size = 7;
    mmAtencao[i]->Font.Style = ui::fsBold;
    mmAtencao[i]->Alignment = ui::TAlignment::taCenter;
    Rotulo(b, "lblEmitidoPor" + n, "Emitido por:", 0, y + Mm(80));
    Campo(b, "dbFuncionario" + n, "FUNCINARIO", Mm(20), y + Mm(80), Mm(80));
    Rotulo(b, "lblAssinatura" + n, "Assinatura do contratado: ______________________________", Mm(100), y + Mm(80));
    // Marks drafts across the copy. It starts hidden and keeps whatever exibirSemValor last set,
    // also between print runs.
    lblSemValor[i] = Rotulo(b, "lblSemValor" + n, "Sem Valor", Mm(60), y + Mm(30), 28, true);
    lblSemValor[i]->Font.Color = ui::clRed;
    lblSemValor[i]->Visible = false;
    // Dotted cutting lines go only below the first two copies, 3 mm above the next one (at 89 and
    // 181 mm); the third copy ends the page.
    if (i < 2) {
      auto* corte = b->Add<report::TRShape>("shpCorte" + n);
      corte->Shape = report::TShapeType::stHorLine;
      corte->Dotted = true;
      corte->Left = 0;
      corte->Top = y + kAlturaVia - Mm(3);
      corte->Width = Mm(190);
      corte->Height = 1;
    }
  }
  // The logos load once per run.
  ppCartaFrete->BeforePrint = [this](report::TReport&) {
    for (report::TRImage* logo : imgLogo) logo->Tag = 0;
  };
  // Runs before the band of each letter is printed, because the title, warnings, header and note
  // list depend on the current record and not on the whole run.
  ppDetalheCartaFrete->BeforePrint = [this](report::TBand&, bool&) {
    if (db::TDataSet* d = ppCartaFrete->DataSet()) regrasCartaFrete(*d);
  };
}

// The setting outlives the print, since the reports are kept. Every path that prints letters
// therefore calls this first, with false for a registered copy and true for a draft.
void TRelatoriosViagem::exibirSemValor(bool exibir) {
  for (report::TRLabel* l : lblSemValor) l->Visible = exibir;
}

// Adapts the three copies to the current letter. The elements are reused from one letter to the
// next, so both branches set each caption in full; a value set in only one branch would carry over
// to the following letter.
void TRelatoriosViagem::regrasCartaFrete(db::TDataSet& dados) {
  const std::string ciot = core::Trim(Texto(dados, "REGISTRO_CIOT"));
  for (int i = 0; i < 3; ++i) {
    // Without the Clear, the warnings of the previous letter would stay above the new ones.
    mmAtencao[i]->Lines.Clear();
    mmAtencao[i]->Lines.Add(kAtencao);
    if (!ciot.empty()) {
      lblTitulo[i]->Caption = "CONTRATO DE TRANSPORTES";
      lblRodoviarioBens[i]->Caption = "RODOVIÁRIO DE BENS";
      mmAtencao[i]->Lines.Add("NÃO NEGOGIAVEL EM POSTOS DE COMBUSTÍVEIS");
      mmAtencao[i]->Lines.Add("REGISTRO NO CIOT: " + ciot);
    } else {
      lblTitulo[i]->Caption = "CARTA FRETE";
      lblRodoviarioBens[i]->Caption = "";
      // Each copy takes its own row of warnings here, whereas a letter with a CIOT carries the
      // same text on all three copies.
      for (const char* linha : kAvisosCartaFrete[i])
        if (linha) mmAtencao[i]->Lines.Add(linha);
    }
  }
  // The carrier's parameter drops the header of plain letters.
  db::TQuery parametro;
  Prepara(parametro, "Q_RetirarCabecalho", sqlcarta::Q_RetirarCabecalho);
  // The parameter is looked up by the issuer of the current letter, as one run may hold letters of
  // several issuers.
  parametro.ParamByName("sequencial_transportadora").SetValue(dados.FieldByName("EMITENTE_ID_ENTIDADE").Value());
  parametro.Open();
  const bool retira = consulta::Numero(parametro, "RETIRAR_CABECALHO_CARTA_FRETE") == 1;
  for (report::TRLabel* t : lblTitulo) t->Visible = !retira;
  // The header is hidden only when the parameter is 1 and the letter has no CIOT. With a CIOT it
  // stays, whatever the parameter says.
  for (report::TRElement* e : Cabecalho) e->Visible = !retira || !ciot.empty();
  for (int i = 0; i < 3; ++i) RelatorioBeforePrint(*imgLogo[i]);

  std::string notas;
  // Closed before the key changes and opened again, so that the rows read are those of this
  // letter's CT-e.
  Q_CartaFreteNotas.Close();
  Q_CartaFreteNotas.ParamByName("ID_CTE").SetValue(dados.FieldByName("ID_CTE").Value());
  Q_CartaFreteNotas.Open();
  for (; !Q_CartaFreteNotas.Eof(); Q_CartaFreteNotas.Next()) {
    // The comma goes in front of every number but the first, so notes 101 and 102 give "101,102"
    // with no comma at the end.
    if (!notas.empty()) notas += ",";
    notas += Texto(Q_CartaFreteNotas, "NUMERO");
  }
  // Assigned even when the list is empty; otherwise a CT-e without notes would show those of the
  // letter before it.
  for (report::TRLabel* l : lblNotasFiscais) l->Caption = notas;
}

void TRelatoriosViagem::CriaAbastecimento() {
  using report::Mm;
  ppRViagemAbastecimento = ui::Create<report::TReport>(&Dono);
  ppRViagemAbastecimento->Name = "ppRViagemAbastecimento";
  ppRViagemAbastecimento->Title = "Ordem de Abastecimento";
  ppRViagemAbastecimento->Page.PaperWidth = Mm(210);
  // Half an A4 sheet: 297 / 2 = 148.5 mm. Less the two 6 mm margins, 136.5 mm remain for the 134
  // mm band, so each order takes one page.
  ppRViagemAbastecimento->Page.PaperHeight = Mm(148.5);
  ppRViagemAbastecimento->Page.TopMargin = ppRViagemAbastecimento->Page.BottomMargin = Mm(6);
  ppDetalheAbastecimento =
      ppRViagemAbastecimento->AddBand(report::TBandType::btDetail, "ppDetalheAbastecimento", Mm(134));
  report::TBand* b = ppDetalheAbastecimento;
  imgLogoAbastecimento = b->Add<report::TRImage>("imgLogoAbastecimento");
  imgLogoAbastecimento->Width = Mm(30);
  imgLogoAbastecimento->Height = Mm(15);
  imgLogoAbastecimento->Stretch = true;
  Campo(b, "dbEmitente", "EMITENTE_NOME", Mm(35), 0, Mm(150), "", 11)->Font.Style = ui::fsBold;
  Campo(b, "dbEmitenteDocumentos", "EMITENTE_DOCUMENTOS", Mm(35), Mm(6), Mm(150));
  Campo(b, "dbEmitenteEndereco", "EMITENTE_ENDERECO", Mm(35), Mm(10), Mm(150));
  Campo(b, "dbEmitenteTelefone", "EMITENTE_TELEFONE", Mm(35), Mm(14), Mm(150));
  Rotulo(b, "lblTituloAbastecimento", "ORDEM DE ABASTECIMENTO", Mm(60), Mm(22), 12, true);
  Rotulo(b, "lblOrdem", "Nº", Mm(150), Mm(22), 12, true);
  Campo(b, "dbOrdem", "CODIGO_ORDEM_ABASTECIMENTO", Mm(158), Mm(22), Mm(30), "", 12);
  Rotulo(b, "lblFornecedor", "Fornecedor:", 0, Mm(32), 9, true);
  Campo(b, "dbFornecedor", "FORNECEDOR_NOME", Mm(25), Mm(32), Mm(100), "", 9);
  Campo(b, "dbFornecedorCidade", "FORNECEDOR_CIDADE", Mm(128), Mm(32), Mm(60), "", 9);
  Rotulo(b, "lblPlaca", "Placa:", 0, Mm(40), 9, true);
  Campo(b, "dbPlaca", "PLACA", Mm(25), Mm(40), Mm(40), "", 9);
  Campo(b, "dbMotorista", "MOTORISTA", 0, Mm(48), Mm(110), "", 9);
  Campo(b, "dbMotoristaCpf", "MOTORISTA_CPF", Mm(115), Mm(48), Mm(70), "", 9);
  Rotulo(b, "lblQuantidade", "Quantidade:", 0, Mm(58), 10, true);
  Campo(b, "dbQuantidade", "QUANTIDADE", Mm(25), Mm(58), Mm(80), "", 10);
  Rotulo(b, "lblCombustivel", "Combustível:", Mm(110), Mm(58), 10, true);
  Campo(b, "dbCombustivel", "COMBUSTIVEL", Mm(135), Mm(58), Mm(55), "", 10);
  Rotulo(b, "lblAssinatura", "________________________________", Mm(100), Mm(100), 9);
  Campo(b, "dbGerente", "GERENTE", Mm(100), Mm(105), Mm(80), "", 9);
  Campo(b, "dbData", "DATA_ATUAL", 0, Mm(105), Mm(40), "dd/mm/yyyy", 9);
  linhaDivisoria = b->Add<report::TRShape>("linhaDivisoria");
  linhaDivisoria->Shape = report::TShapeType::stHorLine;
  linhaDivisoria->Dotted = true;
  linhaDivisoria->Top = Mm(130);
  linhaDivisoria->Width = Mm(190);
  linhaDivisoria->Height = 1;
  ppRViagemAbastecimento->BeforePrint = [this](report::TReport&) { imgLogoAbastecimento->Tag = 0; };
  ppDetalheAbastecimento->BeforePrint = [this](report::TBand&, bool&) {
    RelatorioBeforePrint(*imgLogoAbastecimento);
    db::TDataSet* d = ppRViagemAbastecimento->DataSet();
    // The dotted line at the foot is decided per order and shows only where PAG_PAR_IMPAR is 1.
    // Without a dataset it is hidden, as d is tested before the field is read.
    linhaDivisoria->Visible = d && consulta::Numero(*d, "PAG_PAR_IMPAR") == 1;
  };
}

// --- the manager's side ------------------------------------------------------------------------

TRelatoriosViagem& TF_eDoc::RelatoriosViagem() {
  // The reports are built on the first call and then kept. Their datasets, device type and draft
  // mark persist from print to print, so each print sets what it relies on.
  if (!relatoriosViagem_)
    relatoriosViagem_ = {new TRelatoriosViagem(), [](TRelatoriosViagem* r) { delete r; }};
  return *relatoriosViagem_;
}

// Sets up the queries that the methods below reopen, so it has to run before them. The two letter
// queries share one statement and differ in their key list: 6 for new letters, 5 for those already
// printed.
void TF_eDoc::PreparaCartaFrete() {
  Prepara(Q_CartaFrete, "Q_CartaFrete", sqlcarta::Q_CartaFrete(6));
  Prepara(Q_CartaFreteImpressa, "Q_CartaFreteImpressa", sqlcarta::Q_CartaFrete(5));
  Prepara(qryImpressaocartaFrete, "qryImpressaocartaFrete", sqlcarta::qryImpressaocartaFrete);
  Prepara(Q_CTE_Viagem_Abastecimento, "Q_CTE_Viagem_Abastecimento", sqlcarta::Q_CTE_Viagem_Abastecimento);
  UPD_ImpressaoCartaFrete.Name = "UPD_ImpressaoCartaFrete";
  UPD_ImpressaoCartaFrete.InsertSQL.SetText(
      "INSERT INTO korva_fis.cte_carta_frete_emissao\n"
      "  (ID_CTE_CARTA_FRETE_EMISSAO, ID_CTE_CARTA_FRETE, USUARIO, DATA)\n"
      "VALUES\n"
      "  (:ID_CTE_CARTA_FRETE_EMISSAO, :ID_CTE_CARTA_FRETE, :USUARIO, :DATA)");
  // With cached updates a posted row stays in memory until ApplyUpdates sends it through the
  // update object. That object is given only an insert statement, so this query serves to add
  // register rows, not to change or delete them.
  qryImpressaocartaFrete.CachedUpdates = true;
  qryImpressaocartaFrete.SetUpdateObject(&UPD_ImpressaoCartaFrete);
}

// Asks by the database session's user, and one row in the table is enough to grant the right.
// reimprimirCartaFrete gives users without it drafts only.
bool TF_eDoc::permiteSegundaViaCartaFrete() {
  db::TQuery q;
  Prepara(q, "Q_Usuario2Via",
          {"SELECT COUNT(*) QTDE FROM KORVA_FIS.Parametros_Usuario_2via", " WHERE usuario = TRIM(USER)"});
  q.Open();
  return q.FieldByName("QTDE").AsInteger() > 0;
}

// Adds one register row for the letter. It opens no transaction and commits none, which leaves it
// to the caller whether the row can still be rolled back: RegistraEImprime wraps it when printing
// and calls it bare for a preview.
void TF_eDoc::registrarImpressaoCartaFrete(const core::Variant& sequencial_carta_frete) {
  db::TQuery& q = qryImpressaocartaFrete;
  // The query is reopened only when it is closed or holds another letter, so registering the same
  // letter again appends to the rows already loaded.
  if (!q.Active() || q.ParamByName("sequencial_carta_frete").Value() != sequencial_carta_frete) {
    q.Close();
    q.ParamByName("sequencial_carta_frete").SetValue(sequencial_carta_frete);
    q.Open();
  }
  // The key comes from a sequence, and a number drawn from it is not returned by a rollback. Gaps
  // in the register's keys are therefore normal after a failed print.
  db::TQuery seq;
  Prepara(seq, "Q_SeqCartaFreteEmissao", "SELECT KORVA_FIS.SQ_CTE_CARTA_FRETE_EMISSAO.NEXTVAL ID FROM DUAL");
  seq.Open();
  q.Append();
  q.FieldByName("ID_CTE_CARTA_FRETE_EMISSAO").SetValue(seq.FieldByName("ID").Value());
  q.FieldByName("ID_CTE_CARTA_FRETE").SetValue(sequencial_carta_frete);
  q.FieldByName("USUARIO").SetAsString(RetornaUsuario());
  q.FieldByName("DATA").SetAsDateTime(RetornaDataServidor());
  q.Post();
  // ApplyUpdates writes the cached row to the database. CommitUpdates then only empties the cache,
  // so that the row is not sent again with the next letter; it does not commit the database
  // transaction.
  q.ApplyUpdates();
  q.CommitUpdates();
}

namespace {

// The letters of `cartas` on the printer without its dialog, or previewed.
void SaidaCartas(report::TReport& relatorio, db::TQuery& cartas, bool imprime) {
  relatorio.SetDataSet(&cartas);
  relatorio.DeviceType = imprime ? "Printer" : "Screen";
  relatorio.ShowPrintDialog = false;
  relatorio.Print();
}

// Copies the letter keys, in row order, so that registering does not depend on the query's
// position. The walk leaves the query at its end.
std::vector<core::Variant> Cartas(db::TQuery& q) {
  std::vector<core::Variant> cartas;
  for (q.First(); !q.Eof(); q.Next()) cartas.push_back(q.FieldByName("SEQUENCIAL_CARTA_FRETE").Value());
  return cartas;
}

}  // namespace

// Registers `cartas` and prints them: on the printer in one transaction
// committed after the print (rolled back when it fails); a preview registers
// each row at once first.
static void RegistraEImprime(TF_eDoc& f, db::TQuery& cartas, bool imprime) {
  TRelatoriosViagem& rel = f.RelatoriosViagem();
  const std::vector<core::Variant> numeros = Cartas(cartas);
  if (!imprime) {
    for (const core::Variant& n : numeros) f.registrarImpressaoCartaFrete(n);
    SaidaCartas(*rel.ppCartaFrete, cartas, false);
    return;
  }
  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  // A transaction that is already open is joined instead of nested. The Commit or Rollback below
  // then ends it together with whatever it held before.
  if (!banco.InTransaction()) banco.StartTransaction();
  try {
    for (const core::Variant& n : numeros) f.registrarImpressaoCartaFrete(n);
    SaidaCartas(*rel.ppCartaFrete, cartas, true);
    banco.Commit();
  } catch (...) {
    if (banco.InTransaction()) banco.Rollback();
    // The query still holds rows that the rollback removed, and perhaps one not yet applied.
    // Closing it drops them and makes the next registration read the letter's rows afresh.
    f.qryImpressaocartaFrete.Close();
    // The error has to go on to the caller: imprimeCartaFrete then never sets
    // cartasNovasImpressas_, and the new letters get no inbound note.
    throw;
  }
}

// Sorts the selected CT-es into the two key lists, then outputs the new letters and after them
// those already printed. Both lists are emptied first, or keys of an earlier selection would be
// printed again.
void TF_eDoc::imprimeCartaFrete(bool imprime) {
  LimpaClausulaIn(5);
  LimpaClausulaIn(6);
  // Stays false until the new letters have been output, so geraNotaEntradaCartaFrete passes them
  // over after an empty selection or a failed print.
  cartasNovasImpressas_ = false;
  habilitarBotoes(false, false);
  // The guard enables the buttons again on every way out, including the early return and an
  // exception from the printer.
  core::ScopeGuard habilita([this] { habilitarBotoes(true, true); });
  db::TQuery& selecao = selecionarCTe();
  if (selecao.IsEmpty()) {
    Aviso("Nenhum Documento Selecionado para ser Impresso!");
    return;
  }
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    // A CT-e issued in contingency prints its letter in any state.
    if (Texto(selecao, "SITUACAO") != "A" && consulta::Numero(selecao, "FORMA_EMISSAO") == 1) {
      Aviso("O CT-e " + Texto(selecao, "NUMERO_DOCUMENTO") +
            " Não esta com situação Autorizada! Por favor Verifique.");
      // Only this document is left out; the rest of the selection still prints.
      continue;
    }
    InsereClausulaIn(consulta::Numero(selecao, "IMPRESSA") == 1 ? 5 : 6, selecao.FieldByName("ID_CTE").Value());
  }
  // Both queries are reopened even if one list got no key, as they would otherwise still hold the
  // letters of the previous run.
  consulta::Reabre(Q_CartaFreteImpressa);
  consulta::Reabre(Q_CartaFrete);
  if (ComLinhas(Q_CartaFrete)) {
    RelatoriosViagem().exibirSemValor(false);
    RegistraEImprime(*this, Q_CartaFrete, imprime);
    // Reached only when the call above returned without an exception. A preview sets it too, since
    // its letters are registered as well.
    cartasNovasImpressas_ = true;
  }
  if (ComLinhas(Q_CartaFreteImpressa)) reimprimirCartaFrete(imprime);
}

// Has three outcomes. Without the right to second copies the letters come out as drafts with no
// question asked; with it, the user chooses between a draft and a registered second copy, or
// declines and nothing is output. Drafts leave no register row.
void TF_eDoc::reimprimirCartaFrete(bool imprime) {
  TRelatoriosViagem& rel = RelatoriosViagem();
  if (!permiteSegundaViaCartaFrete()) {
    rel.exibirSemValor(true);
    SaidaCartas(*rel.ppCartaFrete, Q_CartaFreteImpressa, imprime);
    return;
  }
  std::string numeros;
  for (Q_CartaFreteImpressa.First(); !Q_CartaFreteImpressa.Eof(); Q_CartaFreteImpressa.Next()) {
    if (!numeros.empty()) numeros += ", ";
    // The format drops decimals, so letters 12 and 15 read "12, 15" in the question.
    numeros += core::FormatFloat("#0", consulta::Numero(Q_CartaFreteImpressa, "NUMERO_CARTA_FRETE"));
  }
  ui::CheckMessageRequest caixa;
  caixa.Message.Text = "Carta Frete  Nº [" + numeros + "] já impressa." + "\r" + "Deseja reimprimir?";
  caixa.Message.Caption = "Reimpressão de Carta frete";
  caixa.Message.Kind = ui::TMsgDlgType::mtConfirmation;
  caixa.Message.Buttons = ui::mbYesNo;
  caixa.CheckCaption = "Modo Rascunho.";
  // Draft is the preset choice, so a registered copy needs the box to be cleared on purpose. The
  // dialog returns the user's choice in this same field.
  caixa.Checked = true;
  caixa.Height = 150;
  caixa.CheckWidth = 300;
  caixa.CheckTop = 100;
  caixa.CheckLeft = 8;
  // Any answer but Yes ends here, before anything is printed or registered.
  if (ui::DialogService().CheckMessageBox(caixa) != ui::mrYes) return;
  if (caixa.Checked) {
    rel.exibirSemValor(true);
    SaidaCartas(*rel.ppCartaFrete, Q_CartaFreteImpressa, imprime);
    return;
  }
  // An earlier draft may have left the mark visible on the kept report, so it is switched off for
  // the valid copy.
  rel.exibirSemValor(false);
  RegistraEImprime(*this, Q_CartaFreteImpressa, imprime);
}

// Works on the rows the last imprimeCartaFrete left in the two letter queries, so it belongs after
// that call. New letters get their note without a check, while letters printed before get one only
// if none exists yet.
void TF_eDoc::geraNotaEntradaCartaFrete() {
  // The block commits by itself, one CT-e at a time. If a later one fails, the notes already made
  // stay; and because the commit covers the whole session, this must not run inside the print's
  // transaction.
  auto gera = [](const core::Variant& id_cte) {
    db::TQuery q;
    Prepara(q, "Q_GeraNotaEntradaCartaFrete",
            {"BEGIN", "  KORVA_FIS.PKG_CTE.gerar_nota_entrada_carta_frete(:id_cte);", "  COMMIT;", "END;"});
    q.ParamByName("id_cte").SetValue(id_cte);
    q.ExecSQL();
  };
  // Rows alone are not enough: after a failed print Q_CartaFrete can still be open with its
  // letters, and only the flag tells that they were output.
  if (cartasNovasImpressas_ && ComLinhas(Q_CartaFrete))
    for (Q_CartaFrete.First(); !Q_CartaFrete.Eof(); Q_CartaFrete.Next()) gera(Q_CartaFrete.FieldByName("ID_CTE").Value());
  if (!ComLinhas(Q_CartaFreteImpressa)) return;
  for (Q_CartaFreteImpressa.First(); !Q_CartaFreteImpressa.Eof(); Q_CartaFreteImpressa.Next()) {
    db::TQuery existe;
    Prepara(existe, "Q_NotaEntradaCartaFrete",
            {"SELECT COUNT(*) QTDE FROM korva_mat.nota_entrada", " WHERE sequencial_carta_frete = :sequencial_carta_frete"});
    existe.ParamByName("sequencial_carta_frete").SetValue(Q_CartaFreteImpressa.FieldByName("SEQUENCIAL_CARTA_FRETE").Value());
    existe.Open();
    // The count keeps a letter from getting a second note. It also catches up on letters whose
    // note was not made earlier, whether or not their reprint was confirmed.
    if (existe.FieldByName("QTDE").AsInteger() == 0) gera(Q_CartaFreteImpressa.FieldByName("ID_CTE").Value());
  }
}

void TF_eDoc::previewAbastecimentoViagem(bool imprime) {
  try {
    // The fuelling query reads key list 5, the same list that holds the printed letters, so the
    // letters' keys are replaced by the current selection here.
    LimpaClausulaIn(5);
    db::TQuery& selecao = selecionarCTe();
    for (selecao.First(); !selecao.Eof(); selecao.Next()) InsereClausulaIn(5, selecao.FieldByName("ID_CTE").Value());
  } catch (const core::EAbort&) {
    // An abort ends the method without printing; the handler below takes the other standard
    // exceptions and lets the print go on.
    throw;
  } catch (const std::exception&) {
    // The fuelling list then reads what the key list holds.
  }
  consulta::Reabre(Q_CTE_Viagem_Abastecimento);
  if (!ComLinhas(Q_CTE_Viagem_Abastecimento)) {
    Aviso("Não foi Encontrado Dados para a Impressão!");
    return;
  }
  TRelatoriosViagem& rel = RelatoriosViagem();
  rel.ppRViagemAbastecimento->SetDataSet(&Q_CTE_Viagem_Abastecimento);
  rel.ppRViagemAbastecimento->ShowPrintDialog = false;
  // Printing returns before the buttons are touched; only the preview disables them while it runs,
  // and its guard enables them again even if the report throws.
  if (imprime) {
    rel.ppRViagemAbastecimento->DeviceType = "Printer";
    rel.ppRViagemAbastecimento->Print();
    return;
  }
  habilitarBotoes(false, false);
  core::ScopeGuard habilita([this] { habilitarBotoes(true, true); });
  rel.ppRViagemAbastecimento->DeviceType = "Screen";
  rel.ppRViagemAbastecimento->Print();
}

}  // namespace nf::edoc
