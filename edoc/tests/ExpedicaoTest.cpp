// The expedition file and the carrier e-mail after a load-list send: the
// masks against Oracle's TO_CHAR and RPAD, one layout in all six formats as
// the bytes of the queued attachment (golden files in expedicao/), each
// case's progress line, the data query built from the layout's rows and
// refused when they would change it, the file created afresh in the private
// folder, the carrier's notices split by 10 invoices, and the whole road
// from the load-list page's send to the queued notices.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "edoc/LayoutExpedicao.h"
#include "edoc/tests/NFeFixture.h"
#include "platform/core/Format.h"
#include "platform/office/Files.h"
#include "runtime/Library.h"
#include "testkit/RecordingPrinter.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using testkit::UiDriver;

// Takes day, month and year in that order and hands them to EncodeDate reversed. The time is added
// as a part of a day, so Data(2, 3, 2026, 9, 31) is 2 March 2026 at 09:31 in one date Variant.
core::Variant Data(int d, int m, int a, int h = 0, int min = 0) {
  return core::Variant::FromDate(core::EncodeDate(a, m, d) + core::EncodeTime(h, min, 0, 0));
}

// Fixture for the expedition file and the carrier e-mail. SetUp seeds what the cases share: load
// list 77 of carrier 40, order 900 and two products. Each test adds the invoices, boxes, layouts,
// addresses and auto-texts its case needs. Expedicao() and Transportadora() then run the manager
// over a selection and return its progress lines, and Notificacoes() reads back what was queued.
class ExpedicaoTest : public NFeTest {
protected:
  void SetUp() override {
    NFeTest::SetUp();
    // An array and not a string literal, because mkdtemp writes the generated name over the X's in
    // place.
    char modelo[] = "/tmp/nf-expedicao-XXXXXX";
    ASSERT_TRUE(mkdtemp(modelo));
    pasta_ = modelo;
    // Temporary files go under this test's own directory, so a file left by another run cannot
    // upset the checks that the folder ends up empty.
    office::SetTempBase(pasta_);
    // There is no WHERE, so each client row points at entity 300. That makes the addresses seeded
    // for entity 300 the ones of client 3001, which the orders and notes use.
    fx->Exec("UPDATE KORVA_FIN.CLIENTE SET ID_ENTIDADE = 300");
    fx->Exec("UPDATE KORVA_FIS.EMPRESA SET MAIL_FATURAMENTO_SAIDA = 'faturamento@modelo.com.br'");
    // The progress lines name this carrier as (40), but its e-mail addresses and its name hang on
    // entity 400, so the carrier tests seed their addresses there.
    fx->Seed("KORVA_VEN.ROMANEIO", {{{"SEQUENCIAL_ROMANEIO", 77},
                                     {"CODIGO_EMPRESA", 1},
                                     {"ID_TRANSPORTADORA", 40},
                                     {"PLACA_VEICULO", "ABC1D23"}}});
    Pedido(900, 4711);
    // The first description carries a comma, accents and an en dash on purpose: the comma meets
    // the column separators, and the other signs show the Windows-1252 conversion in the
    // attachment's bytes.
    fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 1},
                                    {"CODIGO_PRODUTO", 101},
                                    {"DESCRICAO", "CARNE BOVINA, COXÃO – PEÇA"}},
                                   {{"SEQUENCIAL_PRODUTO", 2}, {"CODIGO_PRODUTO", 102}, {"DESCRICAO", "ALCATRA"}}});
  }
  void TearDown() override {
    office::SetTempBase("");
    // With the error_code overload a failed removal does not throw, so the base class's TearDown
    // still runs.
    std::error_code ec;
    std::filesystem::remove_all(pasta_, ec);
    NFeTest::TearDown();
  }

  // Seeds an order of client 3001 with a single item of product 1, whose id is the order's times
  // ten (order 900 has item 9000). Caixa() computes the same id, so the order has to be seeded for
  // its boxes to find their item.
  void Pedido(int pedido, int numero, int romaneio = 77) {
    fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", pedido},
                                   {"CODIGO_EMPRESA", 1},
                                   {"CODIGO_CLIENTE", 3001},
                                   {"NUMERO_PEDIDO", numero},
                                   {"SEQUENCIAL_ROMANEIO", romaneio}}});
    fx->Seed("KORVA_VEN.ITEM_PEDIDO", {{{"SEQUENCIAL_ITEM_PEDIDO", pedido * 10},
                                        {"SEQUENCIAL_PEDIDO", pedido},
                                        {"SEQUENCIAL_PRODUTO", 1}}});
  }
  // Invoice `id` (number 1000 + id, outgoing note 500 + id) of order
  // `pedido` on load list `romaneio`.
  void Nota(int id, const std::string& situacao = "A", int romaneio = 77, int pedido = 900) {
    // `situacao` goes to the electronic invoice alone. The outgoing note below is seeded with 'I'
    // whatever the caller passes, so a test that asks for "D" or "G" changes only the invoice's
    // status.
    SeedNFe(id, {{"SEQUENCIAL_NOTA", 500 + id}, {"SITUACAO", situacao}, {"SEQUENCIAL_PEDIDO", pedido}});
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 500 + id},
                                       {"CODIGO_EMPRESA", 1},
                                       {"SEQUENCIAL_PEDIDO", pedido},
                                       {"SEQUENCIAL_ROMANEIO", romaneio},
                                       {"CODIGO_CLIENTE", 3001},
                                       {"NOTA_SAIDA", 1000 + id},
                                       {"SITUACAO", "I"}}});
  }
  // A box of the order's item read at expedition.
  void Caixa(int id, int pedido, int numero, double peso, const core::Variant& embalagem, int produto = 1) {
    // The box's product may differ from the product 1 of the order's item; TresCaixas() uses this
    // to get a second description. `embalagem` is a Variant so that it can be null, which leaves
    // PESO_BRUTO null for that box. The minute comes from the id's last digit: box 1 is read at
    // 09:31, box 3 at 09:33.
    fx->Seed("KORVA_VEN.ITEM_PEDIDO_LOTE", {{{"ID_ITEM_PEDIDO_LOTE", id},
                                             {"SEQUENCIAL_ITEM_PEDIDO", pedido * 10},
                                             {"SEQUENCIAL_PRODUTO", produto},
                                             {"NUMERO_CAIXA", numero},
                                             {"PESO", peso},
                                             {"PESO_EMBALAGEM", embalagem},
                                             {"QUANTIDADE", 1},
                                             {"DATA_PRODUCAO", Data(1, 3, 2026)},
                                             {"DATA_MOVIMENTACAO", Data(2, 3, 2026, 9, 30 + id % 10)}}});
  }
  // Layout `id` of `formato` with its fields (code, mask) in order.
  void Layout(int id, const std::string& formato, const std::vector<std::pair<std::string, std::string>>& campos,
              int ativo = 1, int expedicao = 1) {
    fx->Seed("KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC", {{{"ID_LAYOUT_ARQUIVO_EXP_REC", id},
                                                   {"FORMATO", formato},
                                                   {"ATIVO", ativo},
                                                   {"EXPEDICAO", expedicao}}});
    // The position counts from 1 and is the number the refusal lines show, as in "campo 2 - Peso
    // Líquido". It also makes the row's key: the second field of layout 5 is 502, so layouts do
    // not collide while they have fewer than a hundred fields.
    int ordem = 0;
    for (const auto& [campo, mascara] : campos) {
      ++ordem;
      fx->Seed("KORVA_VEN.LAYOUT_EXP_REC_CAMPOS", {{{"ID_LAYOUT_EXP_REC_CAMPOS", id * 100 + ordem},
                                                   {"ID_LAYOUT_ARQUIVO_EXP_REC", id},
                                                   {"CAMPO", campo},
                                                   {"FORMATO", mascara},
                                                   {"ORDEM", ordem}}});
    }
  }
  // The client of entity 300 takes the file in layout `layout`.
  void ClienteRecebe(int layout, int envia = 1) {
    // Applies to each client row, and a later call replaces the layout chosen by an earlier one.
    // Passing 0 for `envia` keeps the layout but turns the option off, which is how a test tells
    // the layout checks from the option itself.
    fx->Exec("UPDATE KORVA_FIN.CLIENTE SET ENVIAR_ARQUIVO_EXPEDICAO_EMAIL = " + std::to_string(envia) +
             ", ID_LAYOUT_ARQUIVO_EXP_REC = " + std::to_string(layout));
  }
  // The type matters only to some readers. The expedition file goes to "FA" addresses and passes
  // over "CO", while the carrier e-mail goes to both, as the tests for each show.
  void Endereco(int id, int entidade, const std::string& email, const std::string& tipo = "FA") {
    fx->Seed("KORVA_VEN.ENTIDADE_EMAIL",
             {{{"ID_ENTIDADE_EMAIL", id}, {"ID_ENTIDADE", entidade}, {"TIPO_MAIL", tipo}, {"EMAIL", email}}});
  }
  void AutoTextoExpedicao() {
    // The expedition notice takes its sender from this default of process 7, unlike the carrier's,
    // whose sender is the company's invoicing address set in SetUp.
    fx->Exec("UPDATE KORVA.PROCESSO_NOTIFICACAO SET REMETENTE_DEFAULT = 'expedicao@modelo.com.br' "
             "WHERE ID_PROCESSO_NOTIFICACAO = 7");
    // The placeholder is in lower case in the subject and in upper case in the message, so both
    // must be replaced regardless of case.
    fx->Seed("KORVA.AUTO_TEXTO", {{{"ID_AUTO_TEXTO", 30},
                                   {"ID_PROCESSO_NOTIFICACAO", 7},
                                   {"ASSUNTO", "Expedição do pedido <numero_pedido>"},
                                   {"MENSAGEM", "Segue o arquivo da expedição do pedido <NUMERO_PEDIDO>."}}});
    // Seeding the text is not enough: the commercial parameters must point to it, or the send
    // writes the line about the missing auto-text.
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET ID_AUTO_TEXTO_EXPED_FAT_EMAIL = 30");
  }
  // The carrier takes the e-mail in auto-text 20 at its addresses.
  void TransportadoraRecebe() {
    fx->Exec("UPDATE KORVA_VEN.TRANSPORTADORA SET ENVIAR_EMAIL_TRANSPORTADORA = 1, ID_AUTO_TEXTO = 20");
    fx->Seed("KORVA.AUTO_TEXTO",
             {{{"ID_AUTO_TEXTO", 20},
               {"ID_PROCESSO_NOTIFICACAO", 5},
               {"ASSUNTO", "Romaneio <SEQUENCIAL_ROMANEIO> - <razao_social_transportadora>"},
               {"MENSAGEM", "Placa <placa_veiculo>, de <razao_social_empresa>:\r\n<lista_dados_notas>Fim."}}});
  }

  // The manager with key list 1 holding `ids` and its selection open.
  db::TQuery& Selecao(const std::vector<int>& ids) {
    // Reuses the open manager when there is one, so a test can run several sends on the same form.
    // The key list is emptied and refilled before the query is closed and opened again, since the
    // selection is read from the list at opening. The reference returned belongs to the manager
    // and lives no longer than it does.
    TF_eDoc& f = nf::edoc::F_eDoc ? *nf::edoc::F_eDoc : CriaGerenciador();
    nf::LimpaClausulaIn(1);
    for (int id : ids) nf::InsereClausulaIn(1, core::Variant(id));
    f.Q_NFeSelecionada.Close();
    f.Q_NFeSelecionada.Open();
    return f.Q_NFeSelecionada;
  }
  std::vector<std::string> Expedicao(const std::vector<int>& ids) {
    db::TQuery& s = Selecao(ids);
    // Clearing the progress box makes the returned lines those of this run alone. Selecao() has to
    // come first, as it guarantees that F_eDoc exists.
    nf::edoc::F_eDoc->RichProgresso->Clear();
    nf::edoc::F_eDoc->enviarArquivosExpedicao(s);
    return Log(*nf::edoc::F_eDoc);
  }
  std::vector<std::string> Transportadora(const std::vector<int>& ids) {
    db::TQuery& s = Selecao(ids);
    nf::edoc::F_eDoc->RichProgresso->Clear();
    nf::edoc::F_eDoc->EnviarEmailTransportadora(s);
    return Log(*nf::edoc::F_eDoc);
  }

  // Filled by position in Notificacoes(). The first ten members are all strings, so changing their
  // order here without changing it there still compiles and silently swaps values.
  struct Notificacao {
    std::string processo, remetente, destinatario, assunto, mensagem, tabela, chave, empresa, anexo, nomeArquivo;
    bool temAnexo = false;
  };
  std::vector<Notificacao> Notificacoes() {
    db::TQuery q;
    q.SetDatabaseName(nf::kDataBase);
    // The outer join keeps a notice that has no attachment, as the carrier's. Rows come by notice
    // id, and the tests index the result by that order. A notice with two attachments would come
    // back twice.
    q.SQL.SetText(
        "SELECT N.ID_PROCESSO_NOTIFICACAO, N.REMETENTE, N.DESTINATARIO, N.ASSUNTO, N.MENSAGEM, N.TABELA, N.CHAVE,\n"
        "       N.CODIGO_EMPRESA, N.ENVIADO, N.TIPO, A.ANEXO, A.NOME_ARQUIVO, A.ID_NOTIFICACAO_ANEXO\n"
        "  FROM KORVA.NOTIFICACAO N, KORVA.NOTIFICACAO_ANEXO A\n"
        " WHERE A.ID_NOTIFICACAO (+) = N.ID_NOTIFICACAO\n"
        " ORDER BY N.ID_NOTIFICACAO");
    q.Open();
    std::vector<Notificacao> out;
    for (; !q.Eof(); q.Next()) {
      // Checked for each notice read, so a test that calls this also proves its notices are still
      // unsent and of type "E".
      EXPECT_EQ(q.FieldByName("ENVIADO").AsInteger(), 0);
      EXPECT_EQ(q.FieldByName("TIPO").AsString(), "E");
      Notificacao n{q.FieldByName("ID_PROCESSO_NOTIFICACAO").AsString(), q.FieldByName("REMETENTE").AsString(),
                    q.FieldByName("DESTINATARIO").AsString(), q.FieldByName("ASSUNTO").AsString(),
                    q.FieldByName("MENSAGEM").AsString(), q.FieldByName("TABELA").AsString(),
                    q.FieldByName("CHAVE").AsString(), q.FieldByName("CODIGO_EMPRESA").AsString(),
                    q.FieldByName("ANEXO").AsString(), q.FieldByName("NOME_ARQUIVO").AsString()};
      // The attachment row's key, not its content, tells whether there is one: an empty file and a
      // missing attachment would both read as an empty string in `anexo`.
      n.temAnexo = !q.FieldByName("ID_NOTIFICACAO_ANEXO").IsNull();
      out.push_back(n);
    }
    return out;
  }
  // The files left in the private temporary folder.
  std::vector<std::string> ArquivosTemporarios() {
    std::vector<std::string> out;
    // With the error_code overload a folder that does not exist gives an empty list instead of an
    // exception, so an empty result means that no file remains, whether or not the folder was
    // made.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(office::PrivateTempFolder(), ec))
      out.push_back(e.path().filename().string());
    return out;
  }

  // The golden layout: a number, a number that is null in one record under
  // a "9" mask, a fixed text holding every separator, zeros, a date, a
  // time, a text with "," and an accent and a whole-number column.
  void LayoutCompleto(const std::string& formato) {
    Layout(5, formato,
           {{"NUMERO_CAIXA", "000000"},
            {"PESO_LIQUIDO", "9990,000"},
            {"PESO_BRUTO", "9990,00"},
            {"TEXTO_FIXO_1", "LOJA;A|B,C"},
            {"ZEROS_1", "0000"},
            {"DATA_PRODUCAO", "yyyymmdd"},
            {"HORA_EXPEDICAO", "HH24:MI"},
            {"DESCRICAO_PRODUTO", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},
            {"NUMERO_NOTA", "99999999"}});
  }
  void TresCaixas() {
    // The three boxes differ where the formats can go wrong. Net weights of 12.5, 10 and 8.125
    // need zeros filled in or all three decimals under "9990,000", and box 124 has no packaging
    // weight and the other product, so one record has a null number and a short description.
    Caixa(1, 900, 123, 12.5, 0.35);
    Caixa(2, 900, 124, 10, core::Variant::Null(), 2);
    Caixa(3, 900, 125, 8.125, 0.2);
  }

  std::string pasta_;
};

// --- masks ---------------------------------------------------------------------------------------

// What Oracle's TO_CHAR, TO_DATE and RPAD give for the manager's three
// statements, session NLS ',' decimal and '.' group.
TEST_F(ExpedicaoTest, MasksGiveWhatOracleGives) {
  TF_eDoc& f = CriaGerenciador();
  // After the manager is created, so that whatever its creation ran is out of the log and the
  // count of statement texts at the end covers the mask calls alone.
  fx->ClearLog();
  struct Numero {
    core::Variant valor;
    const char* mascara;
    const char* esperado;
  };
  // A 0 after the decimal comma keeps its digit and a 9 drops trailing zeros: 1234.5 gives
  // "1234,50" but 0.5 under "999,99" gives ",5". Rounding goes away from zero at the half, so
  // -3.25 becomes "-3,3" and the text "12,5", read with a decimal comma, becomes "0013". A null
  // gives an empty text, not zeros.
  const Numero numeros[] = {
      {core::Variant(1234.5), "999990,00", "1234,50"},
      {core::Variant(5), "0000", "0005"},
      {core::Variant(0), "9999", "0"},
      // Oracle's "####" cut to the mask's length by LPAD.
      {core::Variant(12345), "999", "###"},
      {core::Variant(-3.25), "990,0", "-3,3"},
      {core::Variant(0.5), "999,99", ",5"},
      {core::Variant(0.5), "990,99", "0,5"},
      {core::Variant(7), "FM000", "007"},
      {core::Variant(1234567.891), "9G999G990D00", "1.234.567,89"},
      {core::Variant(std::string("12,5")), "0000", "0013"},
      {core::Variant::Null(), "0000", ""},
  };
  for (const auto& c : numeros)
    EXPECT_EQ(f.formatarNumeroMascara(c.valor, c.mascara), c.esperado) << c.mascara << " " << c.valor.AsString();

  struct Hora {
    const char* valor;
    const char* mascara;
    const char* esperado;
  };
  // A comma in the mask comes out as a point, "HH24,MI" giving "09.30", so it cannot be taken for
  // a column separator. A value without a time counts as midnight, and an empty value stays empty.
  const Hora horas[] = {
      {"02/03/2026 09:30:00", "HH24:MI", "09:30"},
      {"02/03/2026 09:30:00", "HH24,MI", "09.30"},
      {"02/03/2026 21:05:09", "HH24MISS", "210509"},
      {"02/03/2026", "HH24:MI:SS", "00:00:00"},
      {"02/03/2026 09:30:00", "DD/MM/YYYY", "02/03/2026"},
      {"", "HH24:MI", ""},
  };
  for (const auto& c : horas) EXPECT_EQ(f.formatarDataMascara(c.valor, c.mascara), c.esperado) << c.mascara;

  struct Texto {
    core::Variant valor;
    const char* mascara;
    const char* esperado;
  };
  // Only the mask's length counts: the text is padded with blanks or cut to it. The length is in
  // characters, not UTF-8 bytes, so "Coxão" under seven X's gets two blanks and not one. A null
  // text is filled with blanks, unlike a null number, and an empty mask gives an empty text.
  const Texto textos[] = {
      {core::Variant(std::string("abc")), "XXXXX", "abc  "},
      {core::Variant(std::string("abcdef")), "XXX", "abc"},
      {core::Variant::Null(), "XXX", "   "},
      {core::Variant(std::string("Coxão")), "XXXXXXX", "Coxão  "},
      {core::Variant(12.5), "XXXXXX", "12,5  "},
      {core::Variant(std::string("abc")), "", ""},
  };
  for (const auto& c : textos) EXPECT_EQ(f.preencherCampoTexto(c.mascara, c.valor), c.esperado) << c.mascara;

  // The same statement each time, bound again: one text per statement.
  std::set<std::string> textosSql;
  // The set folds repeated texts together. A mask or value written into the SQL instead of bound
  // would add a text of its own and break the comparison below.
  for (const auto& e : fx->StatementLog()) textosSql.insert(e.sql);
  EXPECT_EQ(textosSql, (std::set<std::string>{nf::edoc::F_eDoc->Q_FormatarNumeroMascara.SQLText(),
                                              nf::edoc::F_eDoc->Q_FormatarDataMascara.SQLText(),
                                              nf::edoc::F_eDoc->Q_PreencherCampoTexto.SQLText()}));
}

TEST_F(ExpedicaoTest, TheFormatTablesNameTheSixLettersExactly) {
  std::string letras;
  for (const auto& f : nf::edoc::kFormatosExpedicao) letras += f.letra;
  // Compares the order of the table as well as its letters, so a format that is added or moved has
  // to be reflected here.
  EXPECT_EQ(letras, "TPFJEI");
  EXPECT_STREQ(nf::edoc::FormatoExpedicao("J")->extensao, ".json");
  EXPECT_STREQ(nf::edoc::FormatoExpedicao("E")->extensao, ".csv");
  EXPECT_STREQ(nf::edoc::FormatoExpedicao("I")->separador, "|");
  // The lookup needs the exact, whole letter: lower case, the empty text and two valid letters
  // together all give a null pointer, so callers must test the result.
  for (const char* outra : {"t", "X", "", "TP"}) EXPECT_EQ(nf::edoc::FormatoExpedicao(outra), nullptr) << outra;
  // Every format written line by line has a rule for its first and its
  // further columns.
  for (const auto& f : nf::edoc::kFormatosExpedicao)
    if (f.escrita != nf::edoc::TEscritaExpedicao::Json) {
      for (int coluna : {1, 2}) EXPECT_NO_THROW(nf::edoc::RegraExpedicao(f.letra, coluna)) << f.letra;
    }
}

TEST_F(ExpedicaoTest, Windows1252KeepsPortugueseAndTheTypographicSigns) {
  // The expected literal is split after \xE7 because a hexadecimal escape takes as many hex digits
  // as follow, and the "a" of "Peça" would become part of it.
  EXPECT_EQ(nf::edoc::ParaWindows1252("Coxão – Peça “€”"), std::string("Cox\xE3o \x96 Pe\xE7" "a \x93\x80\x94"));
  // A character with no place in Windows-1252 becomes one question mark, although it takes three
  // bytes in UTF-8.
  EXPECT_EQ(nf::edoc::ParaWindows1252("日"), "?");
  EXPECT_EQ(nf::edoc::TextoJson("a\"b\\c\r\n\x01"), "\"a\\\"b\\\\c\\r\\n\\u0001\"");
}

// --- the six formats ---------------------------------------------------------------------------

TEST_F(ExpedicaoTest, OneLayoutInTheSixFormatsAsTheQueuedAttachment) {
  Nota(10);
  TresCaixas();
  Endereco(1, 300, "compras@bompreco.com.br");
  AutoTextoExpedicao();
  ClienteRecebe(5);
  struct Caso {
    const char* formato;
    const char* arquivo;
    const char* golden;
  };
  // The number in the name is the note's, 1000 + 10, not the invoice id. Formats J and E have
  // their own extensions; the other four share .txt, so only the content tells them apart.
  const Caso casos[] = {
      {"T", "EXPEDICAO_NF1010.txt", "expedicao/formato_T.txt"},
      {"P", "EXPEDICAO_NF1010.txt", "expedicao/formato_P.txt"},
      {"F", "EXPEDICAO_NF1010.txt", "expedicao/formato_F.txt"},
      {"J", "EXPEDICAO_NF1010.json", "expedicao/formato_J.json"},
      {"E", "EXPEDICAO_NF1010.csv", "expedicao/formato_E.csv"},
      {"I", "EXPEDICAO_NF1010.txt", "expedicao/formato_I.txt"},
  };
  bool primeiro = true;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.formato);
    // Attachments go before the notices they refer to. Emptying both in each round leaves exactly
    // one notice to compare with the golden file.
    fx->Exec("DELETE FROM KORVA.NOTIFICACAO_ANEXO");
    fx->Exec("DELETE FROM KORVA.NOTIFICACAO");
    // The layout is seeded once and later rounds change only its letter, so the fields, masks and
    // boxes are identical and a difference between the outputs comes from the format alone.
    if (primeiro) LayoutCompleto(c.formato);
    else fx->Exec(std::string("UPDATE KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC SET FORMATO = '") + c.formato + "'");
    primeiro = false;
    EXPECT_EQ(Expedicao({10}), (std::vector<std::string>{
                                   "Configurando Layout Da Expedição para envio de email...|preto",
                                   "Carregando parâmetros...|preto",
                                   "Envio de email com o Layout da Expedição finalizado.|preto"}));
    std::vector<Notificacao> n = Notificacoes();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].nomeArquivo, c.arquivo);
    EXPECT_TRUE(testkit::MatchesGolden(n[0].anexo, c.golden));
    // The file exists only between being written and being attached; nothing may remain in the
    // folder once the notice is queued.
    EXPECT_TRUE(ArquivosTemporarios().empty());
  }
}

TEST_F(ExpedicaoTest, FixedTextIsUntrimmedAndUnseparatedAndANullNumberIsOneBlank) {
  Nota(10);
  Caixa(2, 900, 124, 10, core::Variant::Null(), 2);
  Endereco(1, 300, "compras@bompreco.com.br");
  AutoTextoExpedicao();
  ClienteRecebe(5);
  // The null weight takes one blank and not the seven of its mask, so the columns after it begin
  // earlier in this record. "ALCATRA" keeps the three blanks that fill its ten characters, which a
  // trimmed column would lose.
  Layout(5, "F", {{"NUMERO_CAIXA", "000000"}, {"PESO_BRUTO", "9990,00"}, {"DESCRICAO_PRODUTO", "XXXXXXXXXX"},
                  {"ZEROS_1", "000"}});
  Expedicao({10});
  std::vector<Notificacao> n = Notificacoes();
  ASSERT_EQ(n.size(), 1u);
  // 6 + 1 + 10 + 3 characters.
  EXPECT_EQ(n[0].anexo, "000124 ALCATRA   000\r\n");
}

// --- the lines of each case -------------------------------------------------------------------

TEST_F(ExpedicaoTest, EachCaseWritesItsLine) {
  // The two lines that open a run once its layout has been accepted. Log() gives each line as its
  // text, then its colour and, where set, its style, separated by "|", so the tests check the
  // appearance too.
  const std::vector<std::string> configura = {"Configurando Layout Da Expedição para envio de email...|preto",
                                              "Carregando parâmetros...|preto"};
  // Builds the expected log of a case as the two opening lines followed by the lines particular to
  // it.
  auto com = [&](std::vector<std::string> fim) {
    std::vector<std::string> l = configura;
    l.insert(l.end(), fim.begin(), fim.end());
    return l;
  };
  Nota(10);
  Layout(5, "P", {{"NUMERO_CAIXA", "000000"}, {"PESO_LIQUIDO", "9990,000"}});

  // An inactive or reception-only layout is told even with the option off.
  ClienteRecebe(5, 0);
  fx->Exec("UPDATE KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC SET ATIVO = 0");
  EXPECT_EQ(Expedicao({10}), std::vector<std::string>{
                                 "Arquivo Expedição não enviado porque o Layout 5 parametrizado nas Preferências do "
                                 "Cliente 300 não está Ativo.|vermelho|negrito"});
  // Made active again first, so that the only thing wrong with the layout is its type and the
  // second check is the one that answers.
  fx->Exec("UPDATE KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC SET ATIVO = 1, EXPEDICAO = 0");
  EXPECT_EQ(Expedicao({10}), std::vector<std::string>{
                                 "Arquivo Expedição não enviado porque o Layout 5 parametrizado nas Preferências do "
                                 "Cliente 300 não é do tipo Expedição.|vermelho|negrito"});
  fx->Exec("UPDATE KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC SET EXPEDICAO = 1");
  // With a good layout and the option off the run is silent: not even the opening lines appear.
  EXPECT_TRUE(Expedicao({10}).empty());

  // No shipped records.
  ClienteRecebe(5);
  EXPECT_EQ(Expedicao({10}), com({"Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição "
                                  "por Leitora para envio do Arquivo por E-mail!|vermelho|negrito"}));

  // No address: the file is made and deleted, nothing queued.
  TresCaixas();
  EXPECT_EQ(Expedicao({10}), com({"Este cliente não possui email parametrizado no cadastro de entidade, para o "
                                  "recebimento do documento 1010!|vermelho|negrito"}));

  // No auto-text: one line per address.
  Endereco(1, 300, "compras@bompreco.com.br");
  Endereco(2, 300, "comercial@bompreco.com.br", "CO");  // not an invoicing address
  const std::string semAutoTexto =
      "Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não foi configurado! Por "
      "favor, verifique os Parâmetros Comerciais, aba Faturamento / Arquivo Expedição!|vermelho|negrito";
  // A single line for two stored addresses shows that the "CO" one was not considered.
  EXPECT_EQ(Expedicao({10}), com({semAutoTexto}));

  // A layout without fields: no line.
  Layout(6, "P", {});
  ClienteRecebe(6);
  // The opening lines come without the closing one: a layout with no fields stops the run for this
  // invoice before anything is written or queued.
  EXPECT_EQ(Expedicao({10}), configura);
  EXPECT_TRUE(Notificacoes().empty());
  EXPECT_TRUE(ArquivosTemporarios().empty());

  // A mask the database refuses names its field.
  ClienteRecebe(5);
  AutoTextoExpedicao();
  // Only the second field is spoilt. The line must give its position and label and carry the
  // database's own message, so the user can find the mask to correct.
  fx->Exec("UPDATE KORVA_VEN.LAYOUT_EXP_REC_CAMPOS SET FORMATO = '99A9' WHERE CAMPO = 'PESO_LIQUIDO'");
  EXPECT_EQ(Expedicao({10}),
            com({"Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout configurado "
                 "possui o campo 2 - Peso Líquido com problema de formato. Por favor, verifique o Cadastro de "
                 "Layout de Arquivo Expedição/Recepção! ORA-01481: invalid number format model|vermelho|negrito"}));
  EXPECT_TRUE(Notificacoes().empty());
  EXPECT_TRUE(ArquivosTemporarios().empty());
}

TEST_F(ExpedicaoTest, TwoAddressesGiveTwoNoticesWithTheSameFileAndTheInvoicesOwnOrder) {
  Pedido(901, 4712);
  Nota(10);
  Nota(11, "A", 77, 901);
  TresCaixas();
  // The only box of order 901. Finding it alone in the second invoice's file shows that the data
  // is fetched per invoice and not for the whole selection.
  Caixa(4, 901, 200, 5, 0.1);
  Endereco(1, 300, "compras@bompreco.com.br");
  Endereco(2, 300, "logistica@bompreco.com.br");
  AutoTextoExpedicao();
  ClienteRecebe(5);
  Layout(5, "I", {{"NUMERO_CAIXA", "000000"}, {"PESO_LIQUIDO", "9990,000"}});
  // The opening and closing lines appear once for the run, however many invoices and addresses it
  // covers.
  EXPECT_EQ(Expedicao({10, 11}), (std::vector<std::string>{
                                     "Configurando Layout Da Expedição para envio de email...|preto",
                                     "Carregando parâmetros...|preto",
                                     "Envio de email com o Layout da Expedição finalizado.|preto"}));
  std::vector<Notificacao> n = Notificacoes();
  // Two invoices times two addresses. The notices come invoice by invoice, so 0 and 1 belong to
  // invoice 10 and 2 and 3 to invoice 11.
  ASSERT_EQ(n.size(), 4u);
  for (int i : {0, 1}) {
    EXPECT_EQ(n[i].anexo, "000123|12,500\r\n000124|10,000\r\n000125|8,125\r\n");
    EXPECT_EQ(n[i].assunto, "Expedição do pedido 4711");
    EXPECT_EQ(n[i].mensagem, "Segue o arquivo da expedição do pedido 4711.");
    EXPECT_EQ(n[i].chave, "10");
  }
  EXPECT_EQ(n[0].destinatario, "compras@bompreco.com.br");
  EXPECT_EQ(n[1].destinatario, "logistica@bompreco.com.br");
  EXPECT_EQ(n[2].anexo, "000200|5,000\r\n");
  EXPECT_EQ(n[2].assunto, "Expedição do pedido 4712");
  EXPECT_EQ(n[2].chave, "11");
  EXPECT_EQ(n[0].processo, "7");
  EXPECT_EQ(n[0].remetente, "expedicao@modelo.com.br");
  EXPECT_EQ(n[0].tabela, "KORVA_NFE.NOTA_FISCAL");
  EXPECT_EQ(n[0].empresa, "1");
  EXPECT_EQ(n[0].nomeArquivo, "EXPEDICAO_NF1010.txt");
  EXPECT_EQ(n[2].nomeArquivo, "EXPEDICAO_NF1011.txt");
  // The send must close each transaction it opens; one left open would hold the queued notices
  // back from other sessions.
  EXPECT_FALSE(db::DatabaseByName(nf::kDataBase).InTransaction());
}

// --- the data query and the file ---------------------------------------------------------------

TEST_F(ExpedicaoTest, TheDataQueryIsBuiltLineByLineFromTheLayout) {
  Nota(10);
  TresCaixas();
  Endereco(1, 300, "compras@bompreco.com.br");
  AutoTextoExpedicao();
  ClienteRecebe(5);
  Layout(5, "T", {{"NUMERO_CAIXA", "000000"}, {"PESO_LIQUIDO", "9990,000"}});
  Expedicao({10});
  // Compared character by character, trailing blanks included. The first column has no comma and
  // the next ones begin with " ,"; the code becomes a column of TMP and the field's label its
  // quoted alias. The invoice id stays a bind, which the loop below checks as the floating-point
  // value 10.
  std::string esperado =
      "SELECT\n  TMP.NUMERO_CAIXA AS \"Número Caixa\"\n ,TMP.PESO_LIQUIDO AS \"Peso Líquido\"\n FROM ( SELECT V.*\n"
      "          FROM KORVA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC V \n         WHERE V.ID_NOTA_FISCAL = :ID_NOTA_FISCAL \n"
      "        ) TMP";
  bool achou = false;
  for (const auto& e : fx->StatementLog())
    if (e.sql == esperado) {
      achou = true;
      ASSERT_EQ(e.binds.size(), 1u);
      EXPECT_EQ(e.binds[0].value.VarType(), core::varDouble);
      EXPECT_EQ(e.binds[0].value.AsFloat(), 10.0);
    }
  EXPECT_TRUE(achou);
  ASSERT_EQ(Notificacoes().size(), 1u);
  // Commas separate the columns in format T, so the decimal comma of 12,500 is written as a point.
  // Format I, separated by "|", keeps the comma.
  EXPECT_EQ(Notificacoes()[0].anexo, "000123,12.500\r\n000124,10.000\r\n000125,8.125\r\n");
}

// A field code that is not a plain column of the view, or a label with a
// double quote, would change the statement: refused, nothing run.
TEST_F(ExpedicaoTest, ALayoutRowThatWouldChangeTheDataQueryIsRefused) {
  Nota(10);
  TresCaixas();
  Endereco(1, 300, "compras@bompreco.com.br");
  AutoTextoExpedicao();
  ClienteRecebe(5);
  struct Caso {
    std::string campo, rotulo, linha;
  };
  const std::string inicio =
      "Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout configurado possui o "
      "campo 2 - ";
  const std::string meio =
      " com problema de formato. Por favor, verifique o Cadastro de Layout de Arquivo Expedição/Recepção! ";
  // The first two codes have no label, so the line shows nothing between "campo 2 - " and the text
  // that follows. SENHA_CHAVE is a well-formed name, which shows that the code is compared with
  // the view's real columns and not just checked for odd characters. The third case has an
  // accepted column but a label that would close the quoted alias early.
  const Caso casos[] = {
      {"ID_NOTA_FISCAL FROM KORVA.NOTIFICACAO --", "",
       inicio + meio + "O campo \"ID_NOTA_FISCAL FROM KORVA.NOTIFICACAO --\" não é um campo de "
                       "KORVA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC.|vermelho|negrito"},
      {"SENHA_CHAVE", "", inicio + meio + "O campo \"SENHA_CHAVE\" não é um campo de "
                                          "KORVA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC.|vermelho|negrito"},
      {"LOTE", "Lote\" FROM DUAL --",
       inicio + "Lote\" FROM DUAL --" + meio +
           "A descrição do campo LOTE não pode ser vazia nem conter aspas duplas.|vermelho|negrito"},
  };
  int layout = 10;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.campo);
    // Each case gets a new layout, 11 to 13, so its rows do not mix with those of the case before.
    ++layout;
    Layout(layout, "P", {{"NUMERO_CAIXA", "000000"}, {c.campo, "XXXX"}});
    ClienteRecebe(layout);
    if (!c.rotulo.empty()) {
      // A label of the available fields' view, as a changed view would give it.
      fx->Exec("UPDATE KORVA_VEN.LAYOUT_EXP_REC_CAMPOS SET CAMPO = 'TEXTO_FIXO_2' WHERE CAMPO = 'LOTE'");
      // The replaced view still describes NUMERO_CAIXA, so field 1 keeps a valid label and the
      // refusal falls on field 2. The label's single quotes are doubled to stay inside the SQL
      // literal. The view stays changed afterwards, which does no harm as this is the last case.
      fx->Exec("CREATE OR REPLACE VIEW KORVA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP AS "
               "SELECT 'NUMERO_CAIXA' CAMPO, 'Número Caixa' DESCRICAO, 0 PERMITE_EDICAO FROM DUAL "
               "UNION ALL SELECT 'TEXTO_FIXO_2', '" + core::StringReplace(c.rotulo, "'", "''") + "', 1 FROM DUAL");
    }
    fx->ClearLog();
    std::vector<std::string> log = Expedicao({10});
    // Two opening lines and the refusal, with no closing line.
    ASSERT_EQ(log.size(), 3u);
    // The row seeded as LOTE was renamed above to TEXTO_FIXO_2, a code the replaced view
    // describes, so the expected text is adjusted in the same way.
    EXPECT_EQ(log[2], core::StringReplace(c.linha, "campo LOTE", "campo TEXTO_FIXO_2"));
    // The data query prefixes each of its columns with "TMP.", so finding that text in no
    // statement since ClearLog() shows that the query was never run.
    for (const auto& e : fx->StatementLog()) EXPECT_EQ(e.sql.find("TMP."), std::string::npos) << e.sql;
  }
  EXPECT_TRUE(Notificacoes().empty());
}

TEST_F(ExpedicaoTest, TheFileIsCreatedAfreshAndNeverFollowsAPlantedLink) {
  Nota(10);
  TresCaixas();
  Endereco(1, 300, "compras@bompreco.com.br");
  AutoTextoExpedicao();
  ClienteRecebe(5);
  Layout(5, "P", {{"NUMERO_CAIXA", "000000"}});
  std::string alvo = pasta_ + "/alvo.txt";
  { std::ofstream(alvo) << "intocado"; }
  // Must be exactly the name the manager will choose, invoice number and extension included, or
  // the link would not be in its way and the test would prove nothing. The folder's path already
  // ends in a separator.
  std::string plantado = office::PrivateTempFolder() + "EXPEDICAO_NF1010.txt";
  ASSERT_EQ(symlink(alvo.c_str(), plantado.c_str()), 0);
  Expedicao({10});
  std::ifstream in(alvo);
  std::string conteudo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Writing through the link would have replaced this content with the box numbers.
  EXPECT_EQ(conteudo, "intocado");
  ASSERT_EQ(Notificacoes().size(), 1u);
  // The occupied name does not stop the send: the file is still written in full and attached, and
  // afterwards neither it nor the link remains in the folder.
  EXPECT_EQ(Notificacoes()[0].anexo, "000123\r\n000124\r\n000125\r\n");
  EXPECT_TRUE(ArquivosTemporarios().empty());
}

// Notice and attachment are one transaction: an unknown format letter makes
// no file, its attachment fails and no notice stays queued without it.
TEST_F(ExpedicaoTest, AnUnknownFormatLetterQueuesNothing) {
  Nota(10);
  TresCaixas();
  Endereco(1, 300, "compras@bompreco.com.br");
  AutoTextoExpedicao();
  ClienteRecebe(5);
  // Lower case "t" is not a known format, as the format table test shows, yet the layout itself is
  // active and for expedition, so the run gets as far as queueing.
  Layout(5, "t", {{"NUMERO_CAIXA", "000000"}});
  std::vector<std::string> log = Expedicao({10});
  ASSERT_EQ(log.size(), 4u);
  // rfind with position 0 tests the beginning of the line. The rest is the detail of the error and
  // is left out of the comparison.
  EXPECT_EQ(log[2].rfind("ocorreu um erro e não foi possível gerar na Notificação o Layout da Expedição Verifique: ", 0),
            0u)
      << log[2];
  // Unlike a refused field, this failure does not end the run: the closing line is still written.
  EXPECT_EQ(log[3], "Envio de email com o Layout da Expedição finalizado.|preto");
  EXPECT_TRUE(Notificacoes().empty());
  EXPECT_FALSE(db::DatabaseByName(nf::kDataBase).InTransaction());
  EXPECT_TRUE(ArquivosTemporarios().empty());
}

// --- carrier e-mail ------------------------------------------------------------------------------

TEST_F(ExpedicaoTest, TwentyFiveInvoicesGiveThreeNoticesPerCarrierAddress) {
  TransportadoraRecebe();
  Endereco(1, 400, "frota@rapidos.com.br");
  Endereco(2, 400, "sac@rapidos.com.br", "CO");
  std::vector<int> ids;
  for (int i = 0; i < 25; ++i) {
    Nota(10 + i);
    ids.push_back(10 + i);
  }
  // One line for each part of the load list, not for each notice: 25 invoices make parts of 10, 10
  // and 5, and each part goes to two addresses.
  EXPECT_EQ(Transportadora(ids), (std::vector<std::string>{
                                     "Enviando e-mail para Transportadora ...|preto",
                                     "E-mail do Romaneio (77) enviado para Transportadora (40).|preto",
                                     "E-mail do Romaneio (77) enviado para Transportadora (40).|preto",
                                     "E-mail do Romaneio (77) enviado para Transportadora (40).|preto",
                                     "Envio de email para Transportadora finalizado.|preto"}));
  std::vector<Notificacao> n = Notificacoes();
  ASSERT_EQ(n.size(), 6u);
  // Counts how often `sub` appears in `s`; used for the number of invoices listed and of
  // continuation marks in a message.
  auto conta = [](const std::string& s, const std::string& sub) {
    size_t c = 0;
    for (size_t p = s.find(sub); p != std::string::npos; p = s.find(sub, p + 1)) ++c;
    return c;
  };
  // Parts come in order and each goes to both addresses before the next one starts, hence the
  // pairs here and the i % 2 for the recipient. Only the full parts, which another one follows,
  // carry "CONTINUE...".
  const size_t notas[] = {10, 10, 10, 10, 5, 5};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(conta(n[i].mensagem, "     Pedido: "), notas[i]);
    EXPECT_EQ(conta(n[i].mensagem, "CONTINUE..."), notas[i] == 10 ? 1u : 0u);
    EXPECT_EQ(n[i].destinatario, i % 2 ? "sac@rapidos.com.br" : "frota@rapidos.com.br");
    EXPECT_EQ(n[i].remetente, "faturamento@modelo.com.br");
    EXPECT_EQ(n[i].processo, "5");
    EXPECT_EQ(n[i].assunto, "Romaneio 77 - Transportes Rápidos SA");
    EXPECT_EQ(n[i].chave, "34");  // the selection's last row
  }
  // The fifth notice is the first of the last part and holds the remaining invoices 30 to 34, that
  // is notes 1030 to 1034. The whole text is compared, to fix the line ends and the value printed
  // as 1500,5 without a filling zero.
  EXPECT_EQ(n[4].mensagem,
            "Placa ABC1D23, de Frigorífico Modelo:\r\n"
            "     Pedido: 900\r\n     Nota: 1030\r\n     Data: 02/03/2026\r\n     Chave de Acesso: " +
                ChaveNFe(1030) + "\r\n     Peso Bruto: 262 Kg \r\n     Valor Total: R$ 1500,5\r\n\r\n" +
                "     Pedido: 900\r\n     Nota: 1031\r\n     Data: 02/03/2026\r\n     Chave de Acesso: " +
                ChaveNFe(1031) + "\r\n     Peso Bruto: 262 Kg \r\n     Valor Total: R$ 1500,5\r\n\r\n" +
                "     Pedido: 900\r\n     Nota: 1032\r\n     Data: 02/03/2026\r\n     Chave de Acesso: " +
                ChaveNFe(1032) + "\r\n     Peso Bruto: 262 Kg \r\n     Valor Total: R$ 1500,5\r\n\r\n" +
                "     Pedido: 900\r\n     Nota: 1033\r\n     Data: 02/03/2026\r\n     Chave de Acesso: " +
                ChaveNFe(1033) + "\r\n     Peso Bruto: 262 Kg \r\n     Valor Total: R$ 1500,5\r\n\r\n" +
                "     Pedido: 900\r\n     Nota: 1034\r\n     Data: 02/03/2026\r\n     Chave de Acesso: " +
                ChaveNFe(1034) + "\r\n     Peso Bruto: 262 Kg \r\n     Valor Total: R$ 1500,5\r\n\r\nFim.");
  // The continuation mark belongs to the list that replaces the placeholder, so the template's own
  // "Fim." comes after it.
  EXPECT_TRUE(n[0].mensagem.ends_with(" R$ 1500,5\r\n\r\nCONTINUE...Fim.")) << n[0].mensagem;
}

// The boundary of the split: a load list that fills one part exactly must not promise a
// continuation or queue an empty second notice.
TEST_F(ExpedicaoTest, ExactlyTenInvoicesGiveOneNoticeWithoutContinue) {
  TransportadoraRecebe();
  Endereco(1, 400, "frota@rapidos.com.br");
  std::vector<int> ids;
  for (int i = 0; i < 10; ++i) {
    Nota(10 + i);
    ids.push_back(10 + i);
  }
  Transportadora(ids);
  std::vector<Notificacao> n = Notificacoes();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].mensagem.find("CONTINUE..."), std::string::npos);
  EXPECT_NE(n[0].mensagem.find("     Nota: 1019\r\n"), std::string::npos);
}

// Each notice of a run names an invoice of its own load list, and an
// invoice of the load list that is not authorised is still listed.
TEST_F(ExpedicaoTest, TwoLoadListsGiveSeparateNoticesEachWithItsOwnKey) {
  TransportadoraRecebe();
  Endereco(1, 400, "frota@rapidos.com.br");
  fx->Seed("KORVA_VEN.ROMANEIO", {{{"SEQUENCIAL_ROMANEIO", 78},
                                   {"CODIGO_EMPRESA", 1},
                                   {"ID_TRANSPORTADORA", 40},
                                   {"PLACA_VEICULO", "XYZ9K87"}}});
  Pedido(901, 4712, 78);
  Nota(10);
  Nota(11, "D");  // not authorised, same load list
  Nota(20, "A", 78, 901);
  Nota(21, "G", 78, 901);  // denied: not selected
  // Invoice 21 is left out of the selection, yet note 1021 is expected in the message below: the
  // selection decides which load lists are told, and the list is then read from the load list
  // itself. Load list 78 comes before 77 although invoice 10 was given first.
  EXPECT_EQ(Transportadora({10, 11, 20}), (std::vector<std::string>{
                                              "Enviando e-mail para Transportadora ...|preto",
                                              "E-mail do Romaneio (78) enviado para Transportadora (40).|preto",
                                              "E-mail do Romaneio (77) enviado para Transportadora (40).|preto",
                                              "Envio de email para Transportadora finalizado.|preto"}));
  std::vector<Notificacao> n = Notificacoes();
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0].assunto, "Romaneio 78 - Transportes Rápidos SA");
  EXPECT_EQ(n[0].mensagem.rfind("Placa XYZ9K87,", 0), 0u);
  EXPECT_NE(n[0].mensagem.find("     Nota: 1020\r\n"), std::string::npos);
  EXPECT_NE(n[0].mensagem.find("     Nota: 1021\r\n"), std::string::npos);
  // The key is invoice 20, the selected one, and not 21, which is listed in the same message.
  EXPECT_EQ(n[0].chave, "20");
  EXPECT_EQ(n[1].assunto, "Romaneio 77 - Transportes Rápidos SA");
  EXPECT_NE(n[1].mensagem.find("     Nota: 1011\r\n"), std::string::npos);
  EXPECT_EQ(n[1].chave, "11");  // the last selected invoice of load list 77
}

TEST_F(ExpedicaoTest, ACarrierWithoutTextOrAddressOrWithAFailingInsertIsTold) {
  Nota(10);
  // Auto-text 99 does not exist, so the run stops at the text and never gets to the addresses,
  // which are also missing at this point.
  fx->Exec("UPDATE KORVA_VEN.TRANSPORTADORA SET ENVIAR_EMAIL_TRANSPORTADORA = 1, ID_AUTO_TEXTO = 99");
  EXPECT_EQ(Transportadora({10}), (std::vector<std::string>{
                                      "Enviando e-mail para Transportadora ...|preto",
                                      "Texto de E-mail da Transportadora (40) não configurado!|preto",
                                      "Envio de email para Transportadora finalizado.|preto"}));
  TransportadoraRecebe();
  EXPECT_EQ(Transportadora({10}), (std::vector<std::string>{
                                      "Enviando e-mail para Transportadora ...|preto",
                                      "Nenhum e-mail da Transportadora (40) configurado!|preto",
                                      "Envio de email para Transportadora finalizado.|preto"}));
  // A recipient too long for the queue fails alone; the next is queued.
  Endereco(1, 400, "frota@rapidos.com.br");
  Endereco(2, 400, "sac@rapidos.com.br");
  // The stored subject fits, but its four placeholders grow when replaced: with the 90-character
  // name set below it reaches 80 + 4 × 90 = 440 characters and the insert into the queue fails.
  // Both addresses get the same subject, so each one gives an error line, and the closing line
  // still follows.
  fx->Exec("UPDATE KORVA.AUTO_TEXTO SET ASSUNTO = RPAD('x', 80) || '<razao_social_transportadora>' || "
           "'<razao_social_transportadora><razao_social_transportadora><razao_social_transportadora>' "
           "WHERE ID_AUTO_TEXTO = 20");
  fx->Exec("UPDATE KORVA_VEN.ENTIDADE SET NOME = RPAD('Transportes', 90, '.') WHERE ID_ENTIDADE = 400");
  EXPECT_EQ(Transportadora({10}), (std::vector<std::string>{
                                      "Enviando e-mail para Transportadora ...|preto",
                                      "Erro ao enviar email. Verifique os dados do Remetente e/ou Destinatário|preto",
                                      "Erro ao enviar email. Verifique os dados do Remetente e/ou Destinatário|preto",
                                      "Envio de email para Transportadora finalizado.|preto"}));
  EXPECT_TRUE(Notificacoes().empty());
  // Without an authorised invoice there is nothing to say.
  fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'P'");
  EXPECT_TRUE(Transportadora({10}).empty());
}

// --- the road ------------------------------------------------------------------------------------

// The load-list page as its outside caller opens it (key 14), the send, and
// then the carrier's and the client's notices queued.
TEST_F(ExpedicaoTest, ALoadListSendQueuesTheCarrierNoticeAndTheExpeditionFile) {
  Nota(10, "D");
  TresCaixas();
  TransportadoraRecebe();
  Endereco(1, 400, "frota@rapidos.com.br");
  Endereco(2, 300, "compras@bompreco.com.br");
  AutoTextoExpedicao();
  ClienteRecebe(5);
  Layout(5, "P", {{"NUMERO_CAIXA", "000000"}, {"DESCRICAO_PRODUTO", "XXXXXXXXXXXXXXX"}});
  // List 14 holds load lists, where list 1 holds invoices. It must be filled before
  // gerenciarRomaneio() opens the page.
  nf::InsereClausulaIn(14, core::Variant(77));
  // The invoice has no receivable: the module's slip form refuses the send's
  // slip step with its box, and the send goes on to the carrier's notice.
  dialogs->Expect("Não há boletos a serem impressos!", ui::TMsgDlgType::mtError);
  std::vector<std::string> log;
  // Registered before the page opens, because the handler runs while the form is on screen. It
  // presses send, copies the progress lines while the form still exists and returns mrCancel to
  // close it.
  host->Expect("F_eDoc", [&log](ui::TForm& form) {
    TF_eDoc& f = static_cast<TF_eDoc&>(form);
    EXPECT_TRUE(UiDriver::Click(*f.btnEnvia));
    log = Log(f);
    // The button must be usable again once the send is over, also after the slip step was refused.
    EXPECT_TRUE(f.btnEnvia->Enabled());
    return ui::mrCancel;
  });
  CriaGerenciador().gerenciarRomaneio();
  Libera();
  // Guards the line below: stepping six back from the end of a shorter list would be undefined.
  ASSERT_GE(log.size(), 6u);
  // Only the end of the log is compared; the lines before it belong to the send itself. The order
  // matters here: the carrier is told first and the expedition file follows.
  std::vector<std::string> fim(log.end() - 6, log.end());
  EXPECT_EQ(fim, (std::vector<std::string>{"Enviando e-mail para Transportadora ...|preto",
                                           "E-mail do Romaneio (77) enviado para Transportadora (40).|preto",
                                           "Envio de email para Transportadora finalizado.|preto",
                                           "Configurando Layout Da Expedição para envio de email...|preto",
                                           "Carregando parâmetros...|preto",
                                           "Envio de email com o Layout da Expedição finalizado.|preto"}));
  std::vector<Notificacao> n = Notificacoes();
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0].destinatario, "frota@rapidos.com.br");
  EXPECT_FALSE(n[0].temAnexo);
  EXPECT_NE(n[0].mensagem.find("     Nota: 1010\r\n"), std::string::npos);
  EXPECT_EQ(n[1].destinatario, "compras@bompreco.com.br");
  // Format P separates with ";" but still turns the comma of the description into a point. The
  // description appears whole although its mask is shorter, and "ALCATRA" has no filling blanks,
  // so the mask's width does not apply here as it does in format F. Accents and the dash are
  // single Windows-1252 bytes, and the literal is split after \xC7 to keep the "A" out of the
  // escape.
  EXPECT_EQ(n[1].anexo, std::string("000123;CARNE BOVINA. COX\xC3O \x96 PE\xC7" "A\r\n000124;ALCATRA\r\n"
                                    "000125;CARNE BOVINA. COX\xC3O \x96 PE\xC7" "A\r\n"));
}

}  // namespace
}  // namespace edoctest
