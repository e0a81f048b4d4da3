// The run-time column listing: columns from the grid, alignment by field
// type, the turn to landscape and the columns left out, the logo, and the
// browse base's print button showing it in the preview.
#include <gtest/gtest.h>

#include "forms/EntryGrid5.h"
#include "forms/Listagem.h"
#include "forms/Preview.h"
#include "forms/tests/FormsTestSupport.h"
#include "platform/report/tests/PdfProbe.h"
#include "testkit/UiDriver.h"

using namespace ui;
using testkit::Row;
using testkit::UiDriver;

namespace {

// A 2x2 24-bit BMP logo.
std::string Bmp() {
  // 14 bytes of file header and 40 of image header make 54. A row of 2 pixels takes 6 bytes,
  // padded to 8 because BMP rows end on a multiple of 4, so two rows take 16 and the file 70.
  std::string b(54 + 16, '\0');
  // BMP numbers are stored with the lowest byte first, whatever the machine: 70 becomes 46 00 00
  // 00 in hexadecimal.
  auto le32 = [&](size_t o, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[o + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  le32(2, static_cast<uint32_t>(b.size()));
  // The pixels begin at byte 54, the size of both headers together. The image header that follows
  // states its own size, 40, and then the width and the height.
  le32(10, 54);
  le32(14, 40);
  le32(18, 2);
  le32(22, 2);
  b[26] = 1;
  b[28] = 24;
  for (size_t i = 54; i < b.size(); ++i) b[i] = static_cast<char>(0x80);
  return b;
}

class Listagem : public formstest::FormsDbTest {
protected:
  // The second schema is there for the logo test, which seeds KORVA_FIS.EMPRESA.
  std::vector<std::string> Schemas() const override { return {"KORVA", "KORVA_FIS"}; }
  void SetUp() override {
    FormsDbTest::SetUp();
    SemeiaItens();
    // Gives one row a date that can be searched for, so the test with a hidden DATA column can
    // show that it was left out.
    fx->Exec("UPDATE KORVA.ITEM_TESTE SET DATA = TO_DATE('15/03/2026','DD/MM/YYYY') WHERE ID = 2");
    q.SetDatabaseName(nf::kDataBase);
    q.SQL.Add("SELECT ID, NOME, VALOR, DATA FROM KORVA.ITEM_TESTE ORDER BY ID");
    // The query is attached but still closed; a test that prints database rows opens it itself.
    ds.SetDataSet(&q);
  }
  void TearDown() override {
    // The data source lets go of the query before it closes, and the base fixture goes last
    // because the query runs on its database.
    ds.SetDataSet(nullptr);
    q.Close();
    FormsDbTest::TearDown();
  }
  // The listing as a PDF read back.
  std::string Texto(nf::TF_Listagem5& l) {
    // Writes to the same l.pdf on each call. The page size checks read that file afterwards, so
    // they need a call to this method first and refer to the latest listing.
    l.QuickRep->ExportPdf(scratch.Path("l.pdf"));
    return probe::PdfText(scratch.Path("l.pdf"), 0, true);
  }
  db::TQuery q;
  db::TDataSource ds;
  probe::Scratch scratch;
};

TEST_F(Listagem, GridColumnsBecomeTitledColumnsWithNumbersRightAligned) {
  TDBGrid grid(nullptr);
  grid.SetDataSource(&ds);
  grid.AddColumn("ID", "Código", 50);
  grid.AddColumn("NOME", "Nome do produto", 200);
  grid.AddColumn("VALOR", "Valor", 80);
  q.Open();
  auto* l = Create<nf::TF_Listagem5>(Application());
  l->CriaRelatorio(grid);
  // The title is set on the form after the columns are built; CriaRelatorio receives just the
  // grid.
  l->QRLabel1->Caption = "Listagem Itens";
  EXPECT_EQ(l->ColunasImpressas(), 3);
  // Looks a column up by its field, not its position. A missing column adds a failure and returns
  // taCenter, which none of the checks below expects, so it cannot pass by accident.
  auto alinhamento = [&](const std::string& campo) {
    for (int i = 0; i < l->DetailBand1->ElementCount(); ++i)
      if (auto* t = dynamic_cast<report::TRDBText*>(l->DetailBand1->Elements(i)); t && t->DataField == campo)
        return t->Alignment;
    ADD_FAILURE() << campo;
    return TAlignment::taCenter;
  };
  EXPECT_EQ(alinhamento("ID"), TAlignment::taRightJustify);
  EXPECT_EQ(alinhamento("NOME"), TAlignment::taLeftJustify);
  EXPECT_EQ(alinhamento("VALOR"), TAlignment::taRightJustify);
  EXPECT_EQ(l->QuickRep->Page.Orientation, report::TOrientation::poPortrait);
  std::string t = Texto(*l);
  for (const char* s : {"Listagem Itens", "Código", "Nome do produto", "Valor", "Alcatra", "Cupim d'Oeste", "Picanha",
                        "Emissão:", "02/03/2026 10:00:00", "Página:"})
    EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
  EXPECT_LT(t.find("Alcatra"), t.find("Picanha"));
  // rfind with position 0 matches at the start alone, so this tests a prefix. The size is in
  // points and is that of an upright A4 page.
  EXPECT_EQ(probe::PdfPageSize(scratch.Path("l.pdf")).rfind("595.276 x 841.89", 0), 0u);
  // The lines of the base are off in a listing.
  EXPECT_FALSE(l->QRShape2->Enabled);
  EXPECT_FALSE(l->ShapeRodape->Enabled);
  l->Free();
}

TEST_F(Listagem, WideGridsTurnTheTextToLandscapeAndLeaveOutColumnsThatDoNotFit) {
  struct Caso {
    std::vector<int> larguras;
    bool paisagem;
    std::vector<std::string> impressas;
  };
  // A4 is 718 units wide inside the margins upright, 1047 lying down.
  const Caso casos[] = {
      {{300, 300}, false, {"A", "B"}},
      {{500, 400}, true, {"A", "B"}},
      {{700, 500}, true, {"A"}},
      {{700, 500, 300}, true, {"A", "C"}},
      {{1100, 100}, true, {"B"}},
  };
  // The sums explain each case: 600 fits upright, 900 needs landscape, and 700 + 500 = 1200
  // exceeds even 1047, so B is left out. With a third column, 700 + 300 = 1000 still fits, so C is
  // printed although B was skipped. A first column of 1100 does not fit at all, and the 100 after
  // it does.
  for (const Caso& c : casos) {
    std::vector<std::string> campos;
    // Fields are named A, B, C by position, which is how `impressas` refers to them.
    for (size_t i = 0; i < c.larguras.size(); ++i) campos.push_back(std::string(1, static_cast<char>('A' + i)));
    TMemoryGridData dados(campos);
    std::vector<core::Variant> linha;
    for (const auto& f : campos) linha.push_back("valor " + f);
    dados.AddRow(linha);
    TDBGrid grid(nullptr);
    grid.SetData(&dados);
    for (size_t i = 0; i < campos.size(); ++i) grid.AddColumn(campos[i], "Coluna " + campos[i], c.larguras[i]);
    auto* l = Create<nf::TF_Listagem5>(Application());
    // Read before CriaRelatorio, which may move both items to the right when the page is turned.
    const double emissao = l->QRLabel5->Left, pagina = l->QRSysData2->Left;
    l->CriaRelatorio(grid);
    SCOPED_TRACE(std::to_string(c.larguras.size()) + " colunas, primeira " + std::to_string(c.larguras[0]));
    EXPECT_EQ(l->QuickRep->Page.Orientation == report::TOrientation::poLandscape, c.paisagem);
    // In landscape the item moves by 328 units, about the width gained between the margins (1047 -
    // 718 = 329), and upright it stays where it was.
    EXPECT_EQ(l->QRLabel5->Left, emissao + (c.paisagem ? 328 : 0));
    EXPECT_EQ(l->QRSysData2->Left, pagina + (c.paisagem ? 328 : 0));
    EXPECT_EQ(l->ColunasImpressas(), static_cast<int>(c.impressas.size()));
    std::string t = Texto(*l);
    for (const auto& f : campos) {
      bool impressa = std::find(c.impressas.begin(), c.impressas.end(), f) != c.impressas.end();
      // The value and the title of a column must appear or be missing together; a title without
      // its data would be as wrong as the reverse.
      EXPECT_EQ(t.find("valor " + f) != std::string::npos, impressa) << f;
      EXPECT_EQ(t.find("Coluna " + f) != std::string::npos, impressa) << f;
    }
    EXPECT_EQ(probe::PdfPageSize(scratch.Path("l.pdf")).rfind(c.paisagem ? "841.89 x 595.276" : "595.276 x 841.89", 0),
              0u);
    // The page number stays inside the page.
    EXPECT_NE(t.find("Página:"), std::string::npos);
    l->Free();
  }
}

TEST_F(Listagem, DevExpressViewsAlignTextsAndTheBandedOnePrintsOnlyVisibleColumns) {
  q.Open();
  TcxGridDBBandedTableView view(nullptr);
  view.SetDataSource(&ds);
  view.CreateColumn("cID", "ID", "Id");
  view.CreateColumn("cNOME", "NOME", "Nome")->Width = 150;
  // DATA is hidden, so 2 of the 3 columns remain and the date set in SetUp must not show up in the
  // text.
  view.CreateColumn("cDATA", "DATA", "Data")->Visible = false;
  auto* l = Create<nf::TF_Listagem5>(Application());
  l->CriaRelatorio(view);
  EXPECT_EQ(l->ColunasImpressas(), 2);
  // With this kind of view the text column is right aligned too, unlike NOME in a TDBGrid, which
  // stays on the left.
  for (int i = 0; i < l->DetailBand1->ElementCount(); ++i)
    EXPECT_EQ(l->DetailBand1->Elements(i)->Alignment, TAlignment::taRightJustify);
  std::string t = Texto(*l);
  EXPECT_NE(t.find("Cupim d'Oeste"), std::string::npos);
  EXPECT_EQ(t.find("15/03/2026"), std::string::npos);
  l->Free();

  // A view without data adds nothing.
  TcxGridDBTableView vazia(nullptr);
  vazia.CreateColumn("c", "NOME", "Nome");
  l = Create<nf::TF_Listagem5>(Application());
  l->CriaRelatorio(vazia);
  // Neither a data source nor data is attached here; the call returns normally and leaves the
  // detail band empty.
  EXPECT_EQ(l->ColunasImpressas(), 0);
  EXPECT_EQ(l->DetailBand1->ElementCount(), 0);
  l->Free();
}

TEST_F(Listagem, TheCompanyLogoPrintsOnceLoadedAndAMissingOneLeavesItsAreaEmpty) {
  // Three situations: company 1 has a logo, company 2 has a row with a null logo, and company 3
  // has no row at all.
  fx->Seed("KORVA_FIS.EMPRESA", {Row{{"CODIGO_EMPRESA", 1}, {"LOGOTIPO", core::Variant::FromBytes(Bmp())}},
                                 Row{{"CODIGO_EMPRESA", 2}, {"LOGOTIPO", core::Variant::Null()}}});
  struct Caso {
    int empresa;
    int imagens;
  };
  for (const Caso& c : {Caso{1, 1}, Caso{2, 0}, Caso{3, 0}}) {
    // The current company is set in the database through the package, so this has to run before
    // the report looks for the logo.
    fx->Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(" + std::to_string(c.empresa) + "); END;");
    auto* l = Create<nf::TF_Relatorio_Default5>(Application());
    l->QuickRep->ExportPdf(scratch.Path("logo.pdf"));
    // Tag becomes 1 in all three cases, so it marks that loading was attempted and not that an
    // image was found.
    EXPECT_EQ(l->QRImage1->Tag, 1);
    EXPECT_EQ(probe::PdfImageCount(scratch.Path("logo.pdf")), c.imagens) << c.empresa;
    EXPECT_NE(probe::PdfText(scratch.Path("logo.pdf")).find("Título do Relatório"), std::string::npos);
    l->Free();
  }
  // A disabled logo is never loaded.
  fx->Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
  auto* l = Create<nf::TF_Relatorio_Default5>(Application());
  l->QRImage1->Enabled = false;
  // Preparing the report is enough for this check. Tag stays 0, which separates "not attempted"
  // from "attempted and found nothing".
  l->QuickRep->Prepare();
  EXPECT_EQ(l->QRImage1->Tag, 0);
  EXPECT_TRUE(l->QRImage1->Empty());
  l->Free();
}

// A minimal browse form: a query, a grid on it and a caption, leaving the print button to the
// base.
class ListaItens : public nf::TF_EntryGrid5 {
public:
  explicit ListaItens(TComponent* owner) : nf::TF_EntryGrid5(owner) {
    Name = "F_ListaItens";
    SetCaption("Itens");
    // The query carries the WHERE and ORDER BY marker comments, the same layout that the sorted
    // query in the title click test ends up with.
    MainTable.SQL.SetText(
        "SELECT * FROM (SELECT ID, NOME, VALOR FROM KORVA.ITEM_TESTE) X\n"
        "/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY \"ID\"");
    DBGrid1 = new TDBGrid(this);
    DBGrid1->Name = "DBGrid1";
    DBGrid1->SetParent(this);
    DBGrid1->SetDataSource(&DS_MainTable);
    // The base works with the grid through this pointer, so its print button depends on it being
    // set. No columns are added to the grid, which is why the listing is expected to show the
    // field name NOME as a title.
    Grid = DBGrid1;
  }
  TDBGrid* DBGrid1;
};

TEST_F(Listagem, TheBrowsePrintButtonPreviewsTheListingOfItsGrid) {
  Direitos(0, 0, 0);
  auto* lista = Create<ListaItens>(Application());
  lista->Show();
  // Filled inside the preview handler and checked after the click, when the window and its report
  // may already be gone; a copy of the text is therefore kept.
  std::string pagina;
  host->Expect("F_Preview", [&](TForm& f) {
    auto& p = static_cast<nf::TF_Preview&>(f);
    EXPECT_EQ(p.ppViewer1->PageCount(), 1);
    // The listing's title joins "Listagem" with the form's caption, "Itens", as the first text
    // searched for below shows.
    pagina = p.ppViewer1->Report()->Prepared().Pages[0].Text();
    return mrCancel;
  });
  EXPECT_TRUE(UiDriver::Click(*lista, "B_Print"));
  for (const char* s : {"Listagem Itens", "NOME", "Alcatra", "Picanha", "Página:"})
    EXPECT_NE(pagina.find(s), std::string::npos) << s << "\n" << pagina;
  // Lets the pending release run before checking that the listing form is gone as well as its
  // preview.
  Application()->ProcessMessages();
  EXPECT_EQ(Application()->FindForm("F_Listagem5"), nullptr);
  lista->Release();
}

}  // namespace
