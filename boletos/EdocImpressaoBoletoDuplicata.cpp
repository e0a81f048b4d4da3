// The boleto form's duplicata (trade bill) report: one A4 page per
// receivable of the invoices under key 8, the bill printed twice on it, as
// "1ª Via" and "2ª Via".
#include <tuple>

#include "boletos/EdocImpressaoBoleto.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::boletos {

namespace {

// Receivables linked to the invoice itself bill their own value; those
// linked through the order only bill the invoice's total.
const char* const kSqlDuplicata =
    "SELECT /*PRG# 9070*/ E.RAZAO_SOCIAL NOME_EMPRESA,\n"
    "       E.LOGRADOURO || ', ' || E.NUMERO ENDERECO_EMPRESA,\n"
    "       E.BAIRRO BAIRRO_EMPRESA,\n"
    "       E.CIDADE || ' - ' || E.UF || '   Fone: ' || E.TELEFONE CIDADE_EMPRESA,\n"
    "       'Insc. CNPJ: ' || KORVA.FORMATA_CNPJ(E.CGC) || '   Insc. Est.: ' || E.INSCRICAO_ESTADUAL"
    " INSCRICOES_EMPRESA,\n"
    "       E.LOGOTIPO,\n"
    "       NS.NOTA_SAIDA, NS.VALOR_TOTAL VALOR_NOTA,\n"
    "       T.NUMERO_TITULO,\n"
    "       DECODE(R.SEQUENCIAL_NOTA_SAIDA, NULL, NS.VALOR_TOTAL, T.VALOR) VALOR,\n"
    "       T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.DESCONTO, T.DATA_DESCONTO,\n"
    "       C.NOME NOME_CLIENTE, C.ENDERECO || ', ' || C.NUMERO ENDERECO_CLIENTE, C.CIDADE CIDADE_CLIENTE,\n"
    "       C.UF UF_CLIENTE, C.CEP CEP_CLIENTE, KORVA.FORMATA_CNPJ(C.CGC) CNPJ_CLIENTE,\n"
    "       C.INSCRICAO INSCRICAO_CLIENTE,\n"
    "       '**' || KORVA.EXTENSO(DECODE(R.SEQUENCIAL_NOTA_SAIDA, NULL, NS.VALOR_TOTAL, T.VALOR)) || '**'"
    " VALOR_EXTENSO,\n"
    "       'Reconheço (cemos) a exatidão desta DUPLICATA DE VENDA MERCANTIL, na importância acima que pagarei à '"
    " || E.RAZAO_SOCIAL || '., ou à sua ordem na praça e vencimento acima indicados.' ACEITE\n"
    "  FROM KORVA_MAT.NOTA_SAIDA NS,\n"
    "       KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R,\n"
    "       KORVA_FIN.TITULO_RECEBER T,\n"
    "       KORVA_FIS.EMPRESA E,\n"
    "       KORVA_FIN.CLIENTE C\n"
    " WHERE NS.SEQUENCIAL_NOTA_SAIDA IN (SELECT CI.NUMERO FROM KORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 8)\n"
    "   AND NS.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS EP)\n"
    "   AND (R.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
    "        OR (R.SEQUENCIAL_NOTA_SAIDA IS NULL AND R.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO))\n"
    "   AND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
    "   AND E.CODIGO_EMPRESA = NS.CODIGO_EMPRESA\n"
    "   AND C.CODIGO_CLIENTE = NS.CODIGO_CLIENTE\n"
    " ORDER BY C.NOME, NS.NOTA_SAIDA, T.DATA_VENCIMENTO";

}  // namespace

// Builds the report once in code: query, data adapter, then a single detail band holding both
// copies. Nothing is read here, as the query is only opened in VisualizarDuplicata. Positions are
// computed now and stay fixed, while field contents come from the current row as each band prints.
void TF_eDocImpressaoBoleto::CriaDuplicata() {
  using namespace report;
  consulta::Prepara(Q_Duplicata, "Q_Duplicata", kSqlDuplicata);
  DS_Duplicata.Name = "DS_Duplicata";
  DS_Duplicata.SetDataSet(&Q_Duplicata);
  // The report gets only a raw pointer to this adapter through SetData below, so the member has to
  // keep it alive for as long as the report may print.
  ppBDEPpDuplicata = std::make_unique<TDataSetReportData>(Q_Duplicata);

  TReport* r = ppRpDuplicata = ui::Create<TReport>(this);
  r->Name = "ppRpDuplicata";
  r->Title = "Duplicata";
  r->SetData(ppBDEPpDuplicata.get());
  // Elements near the right edge are placed from this width, such as the copy mark at largura -
  // 60, while the other columns use fixed offsets from the left.
  const double largura = r->Page.ContentWidth();
  // Half of the page's content for each copy.
  const double via = (r->Page.PaperHeight - r->Page.TopMargin - r->Page.BottomMargin) / 2 - 2;
  // The two halves together come to 4 units less than the height between the margins, because each
  // half gave up 2. One row's band therefore fits on a page with both copies.
  TBand* detalhe = r->AddBand(TBandType::btDetail, "ppDetailBand1", via * 2);

  // Sets no width, only a height of 1.6 times the font size: 12.8 at size 8, which is why text
  // rows below can follow each other 13 units apart.
  auto rotulo = [&](const std::string& nome, const std::string& texto, double left, double top, double size = 8,
                    uint8_t estilo = 0) {
    auto* l = detalhe->Add<TRLabel>(nome);
    l->Caption = texto;
    l->Left = left;
    l->Top = top;
    l->Height = size * 1.6;
    l->Font.Size = size;
    l->Font.Style = estilo;
    return l;
  };
  // The field name must match a column alias in kSqlDuplicata, since the text is looked up by that
  // name when the row prints. An empty format leaves the value without a display mask.
  auto campo = [&](const std::string& nome, const std::string& field, double left, double top, double width,
                   const std::string& formato = "", double size = 8, uint8_t estilo = 0) {
    auto* t = detalhe->Add<TRDBText>(nome);
    t->DataField = field;
    t->Left = left;
    t->Top = top;
    t->Width = width;
    t->Height = size * 1.6;
    t->Font.Size = size;
    t->Font.Style = estilo;
    t->DisplayFormat = formato;
    return t;
  };
  auto caixa = [&](const std::string& nome, double left, double top, double width, double height) {
    auto* s = detalhe->Add<TRShape>(nome);
    s->Shape = TShapeType::stRectangle;
    s->Left = left;
    s->Top = top;
    s->Width = width;
    s->Height = height;
  };

  // Both passes lay out the same elements from the same row. The suffix 1 or 2 keeps element names
  // distinct within the band, and y shifts the second copy down by one half. All later tops derive
  // from y, so moving one block moves those below it.
  for (int v = 0; v < 2; ++v) {
    const std::string n = std::to_string(v + 1);
    const double y = v * via;
    // The issuer.
    auto* logo = detalhe->Add<TRImage>("ppDBImageLogo" + n);
    // Only the frame is set here; the picture is assigned per row in BeforePrint. The frame ends
    // at 110, so the issuer's text starts at 120.
    logo->Left = 0;
    logo->Top = y;
    logo->Width = 110;
    logo->Height = 60;
    logo->Stretch = true;
    // At size 11 this line is 17.6 high, hence the next one at 18. The last issuer line ends near
    // y + 70, clear of the box at y + 80. The width stops 100 short of the right edge, leaving
    // room for the copy mark.
    campo("ppDBNomeEmpresa" + n, "NOME_EMPRESA", 120, y, largura - 220, "", 11, ui::fsBold);
    campo("ppDBEnderecoEmpresa" + n, "ENDERECO_EMPRESA", 120, y + 18, largura - 220);
    campo("ppDBBairroEmpresa" + n, "BAIRRO_EMPRESA", 120, y + 31, largura - 220);
    campo("ppDBCidadeEmpresa" + n, "CIDADE_EMPRESA", 120, y + 44, largura - 220);
    campo("ppDBInscricoesEmpresa" + n, "INSCRICOES_EMPRESA", 120, y + 57, largura - 220);
    rotulo("ppLabelVia" + n, v == 0 ? "1ª Via" : "2ª Via", largura - 60, y, 10, ui::fsBold);
    // Invoice, bill and due date.
    const double t1 = y + 80;
    caixa("ppShapeTitulos" + n, 0, t1, largura, 52);
    rotulo("ppLabelFatura" + n, "F A T U R A", 10, t1 + 4, 9, ui::fsBold);
    rotulo("ppLabelDuplicata" + n, "D U P L I C A T A", 200, t1 + 4, 9, ui::fsBold);
    rotulo("ppLabelVencimento" + n, "VENCIMENTO", 420, t1 + 4, 9, ui::fsBold);
    rotulo("ppLabelUsoBanco" + n, "Para uso da Instituição Financeira", largura - 170, t1 + 4, 7);
    rotulo("ppLabelNumeroNota" + n, "Número", 10, t1 + 20, 7);
    campo("ppDBNotaSaida" + n, "NOTA_SAIDA", 10, t1 + 32, 80);
    rotulo("ppLabelValorNota" + n, "Valor", 95, t1 + 20, 7);
    // The invoice's total, while VALOR further right is the amount billed. For an invoice of 1000
    // with two receivables of 500 linked to it, each page shows 1000 here and 500 there; linked
    // only through the order, both show 1000.
    campo("ppDBValorNota" + n, "VALOR_NOTA", 95, t1 + 32, 90, ",0.00");
    rotulo("ppLabelNumeroTitulo" + n, "Número", 200, t1 + 20, 7);
    campo("ppDBNumeroTitulo" + n, "NUMERO_TITULO", 200, t1 + 32, 100);
    rotulo("ppLabelValorTitulo" + n, "Valor", 305, t1 + 20, 7);
    campo("ppDBValor" + n, "VALOR", 305, t1 + 32, 100, ",0.00");
    campo("ppDBVencimento" + n, "DATA_VENCIMENTO", 420, t1 + 32, 90, "dd/mm/yyyy");
    // Issue date and discount.
    const double t2 = t1 + 58;
    rotulo("ppLabelEmissao" + n, "Emissão:", 10, t2, 8, ui::fsBold);
    campo("ppDBEmissao" + n, "DATA_EMISSAO", 60, t2, 80, "dd/mm/yyyy");
    rotulo("ppLabelDesconto" + n, "Desconto de:", 150, t2, 8, ui::fsBold);
    campo("ppDBDesconto" + n, "DESCONTO", 215, t2, 60, "#,##0.00");
    rotulo("ppLabelDataDesconto" + n, "até:", 280, t2, 8, ui::fsBold);
    campo("ppDBDataDesconto" + n, "DATA_DESCONTO", 305, t2, 80, "dd/mm/yyyy");
    // The payer.
    const double t3 = t2 + 20;
    caixa("ppShapeSacado" + n, 0, t3, largura, 70);
    rotulo("ppLabelNomeSacado" + n, "Nome Sacado:", 6, t3 + 4, 8, ui::fsBold);
    campo("ppDBNomeCliente" + n, "NOME_CLIENTE", 90, t3 + 4, largura - 100);
    rotulo("ppLabelEnderecoSacado" + n, "Endereço:", 6, t3 + 17, 8, ui::fsBold);
    campo("ppDBEnderecoCliente" + n, "ENDERECO_CLIENTE", 90, t3 + 17, 260);
    rotulo("ppLabelCep" + n, "CEP:", 360, t3 + 17, 8, ui::fsBold);
    campo("ppDBCepCliente" + n, "CEP_CLIENTE", 390, t3 + 17, 90);
    rotulo("ppLabelPraca" + n, "Praça Pagto.:", 6, t3 + 30, 8, ui::fsBold);
    // The customer's city and state stand as the place of payment, which the acceptance text
    // refers to as indicated above.
    campo("ppDBCidadeCliente" + n, "CIDADE_CLIENTE", 90, t3 + 30, 200);
    campo("ppDBUfCliente" + n, "UF_CLIENTE", 300, t3 + 30, 30);
    rotulo("ppLabelCnpj" + n, "CNPJ:", 6, t3 + 43, 8, ui::fsBold);
    campo("ppDBCnpjCliente" + n, "CNPJ_CLIENTE", 90, t3 + 43, 150);
    rotulo("ppLabelInscricao" + n, "Insc. Est.:", 250, t3 + 43, 8, ui::fsBold);
    campo("ppDBInscricaoCliente" + n, "INSCRICAO_CLIENTE", 310, t3 + 43, 150);
    // The value in words.
    const double t4 = t3 + 76;
    caixa("ppShapeExtenso" + n, 0, t4, largura, 34);
    rotulo("ppLabelValorPor" + n, "VALOR POR", 6, t4 + 4, 8, ui::fsBold);
    rotulo("ppLabelExtenso" + n, "EXTENSO", 6, t4 + 17, 8, ui::fsBold);
    auto* extenso = detalhe->Add<TRDBMemo>("ppDBExtenso" + n);
    // Comes from the same DECODE as VALOR in the query, so words and figures agree; a change to
    // one expression must be made in the other too.
    extenso->DataField = "VALOR_EXTENSO";
    extenso->Left = 80;
    extenso->Top = t4 + 4;
    extenso->Width = largura - 90;
    extenso->Height = 26;
    // The height stays fixed so that long wording cannot grow into the blocks below, whose tops
    // are already computed.
    extenso->Stretch = false;
    extenso->Font.Size = 8;
    // The acceptance.
    const double t5 = t4 + 42;
    // The wording speaks of the amount, place and due date "acima", so this block has to stay
    // below the ones that show them.
    auto* aceite = detalhe->Add<TRDBMemo>("ppDBAceite" + n);
    aceite->DataField = "ACEITE";
    aceite->Left = 0;
    aceite->Top = t5;
    aceite->Width = largura;
    aceite->Height = 28;
    aceite->Stretch = false;
    aceite->Font.Size = 8;
    // The acceptance text ends 28 below t5 and the signature lines sit at 66, which leaves 38
    // units to sign in.
    const double t6 = t5 + 70;
    // Each entry gives a rule and the caption under it. The rules are 170 wide, so they end at
    // 180, 370 and 590, each short of the next start at 200 and 420.
    for (auto [nome, texto, left] : {std::tuple{"ppLabelDataAceite", "Data do Aceite", 10.0},
                                     std::tuple{"ppLabelAssinaturaSacado", "Assinatura do Sacado", 200.0},
                                     std::tuple{"ppLabelAssinaturaEmitente", "Assinatura do emitente", 420.0}}) {
      auto* l = detalhe->Add<TRShape>(std::string(nome) + "Linha" + n);
      l->Shape = TShapeType::stHorLine;
      l->Left = left;
      l->Top = t6 - 4;
      l->Width = 170;
      l->Height = 2;
      rotulo(nome + n, texto, left, t6, 8);
    }
  }
  // The logo comes from the issuer's row.
  detalhe->BeforePrint = [this, detalhe](TBand&, bool&) {
    // Runs at print time, after CriaDuplicata has returned, so the lambda captures the form and
    // band pointers by value and none of the local helpers. A null logo becomes an empty string.
    const std::string logo =
        Q_Duplicata.FieldByName("LOGOTIPO").IsNull() ? std::string() : Q_Duplicata.FieldByName("LOGOTIPO").AsString();
    // Images are found by type, not by name, so both copies are filled, and another TRImage added
    // to this band would receive the logo too. Assigning on every row, even when empty, keeps the
    // previous issuer's logo from carrying over.
    for (int i = 0; i < detalhe->ElementCount(); ++i)
      if (auto* img = dynamic_cast<TRImage*>(detalhe->Elements(i))) img->PictureData = logo;
  };
}

// Needs CriaDuplicata to have run first, since that sets both the SQL and ppRpDuplicata. The
// invoices must already be listed under key 8 when this is called.
void TF_eDocImpressaoBoleto::VisualizarDuplicata() {
  // Closing before opening runs the query again, so a second preview follows the current key list
  // instead of the rows fetched earlier.
  Q_Duplicata.Close();
  Q_Duplicata.Open();
  // The device is chosen before Print, which then shows a preview on screen instead of going to
  // the printer.
  ppRpDuplicata->DeviceType = "Screen";
  ppRpDuplicata->Print();
}

}  // namespace nf::boletos
