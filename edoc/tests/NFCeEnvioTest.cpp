// The point of sale's send of a coupon, the reading of the manager's replies,
// the coupon's states, resend, resolve, consult, discard, the send log and
// the print forms, against the embedded database (the host's second
// connection) and the local document manager.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "edoc/eDocNFCe.h"
#include "edoc/tests/NFCeFixture.h"
#include "platform/core/Text.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/report/tests/PdfProbe.h"
#include "testkit/ProgramasGravados.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

namespace e = nf::edoc;

// The desktop's programs: every start recorded.
using Programas = testkit::ProgramasGravados;

// The coupon's key: number `n`, emission type digit `tpEmis`.
std::string Chave(int n, char tpEmis = '1') {
  // Builds a 44-character key: 25 fixed characters, nine digits of number, the emission type,
  // eight more digits and a constant last digit that is not computed. The emission type is
  // therefore the 35th character. Chave(1) ends in "000000001" + "1" + "00000001" + "7".
  std::string numero = std::to_string(n);
  // Pads on the left to nine digits, so 12 becomes "000000012". `n` must not have more than nine
  // digits: the subtraction is unsigned and would wrap to a huge count, which makes insert throw.
  numero.insert(0, 9 - numero.size(), '0');
  return "3526031234567800019965001" + numero + tpEmis + "00000001" + "7";
}

// Puts the control's lines into one text for failure messages and for searches by substring. A
// newline follows each line, the last one included, and an empty list gives an empty text.
std::string Juntas(const std::vector<std::string>& linhas) {
  std::string t;
  for (const auto& l : linhas) t += l + "\n";
  return t;
}

// Ordinary emission, code 1, with an empty motive; the refusal for a missing motive concerns a
// contingency. Tests copy it into a local before each send, because EnviarNFCe is handed a
// variable of its own.
const e::TFormaEmissao kNormal{1, "Normal", ""};

// Adds to the base fixture a scratch folder for temporary files and a runner that records program
// starts, so that print tests can look at the command. The helpers seed coupons, read back what
// was stored, fill the manager and open a form with its parameters loaded.
class NFCeEnvioTest : public NFCeFixture {
protected:
  // The base comes first, and the office settings are then pointed at this test's own objects.
  // Both settings are made through free functions, so they reach code that knows nothing of the
  // fixture.
  void SetUp() override {
    NFCeFixture::SetUp();
    office::SetTempBase(temporaria.Dir());
    office::SetCommandRunner(programas);
  }
  // Undoes SetUp in reverse. The office settings outlive the fixture object, so without the two
  // resets a later test would go on using this test's runner and folder.
  void TearDown() override {
    office::SetCommandRunner(nullptr);
    office::SetTempBase("");
    NFCeFixture::TearDown();
  }

  // A coupon in `situacao` with key `chave`; `extra` adds columns.
  void Cupom(int id, const std::string& situacao, const std::string& chave, testkit::Row extra = {}) {
    // Works on its own copy of `extra` and appends the two columns after the caller's. Callers
    // should not put SITUACAO or CHAVE_ACESSO in `extra` as well, or the row would name the column
    // twice.
    extra.emplace_back("SITUACAO", situacao);
    extra.emplace_back("CHAVE_ACESSO", chave);
    SeedCupom(id, extra);
  }

  // Reads straight from the database and not through the form, so the checks see what was really
  // stored. The column name is joined into the SQL as it stands, which suits the literal names
  // passed here.
  core::Variant Coluna(int id, const std::string& coluna) {
    return fx->Scalar("SELECT " + coluna + " FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = " + std::to_string(id));
  }
  std::string Situacao(int id) { return consulta(Coluna(id, "SITUACAO")); }
  // A null column and an empty one both come out as "", so checks on the text of a column cannot
  // tell them apart.
  static std::string consulta(const core::Variant& v) { return v.IsNullOrEmpty() ? "" : v.AsString(); }

  // The manager holds the coupon's key in `palavra`.
  void NoManager(const std::string& chave, const std::string& palavra, const std::string& cstat = "100",
                 const std::string& motivo = "Autorizado o uso da NF-e") {
    // With the defaults the document is an authorised one with code 100. The fixed values matter
    // to other checks: "77" is the first field of the resolve reply, and the protocol is what the
    // resend test expects to find in the coupon.
    peers::ManagedDocument d;
    d.Kind = "nfce";
    d.Chave = chave;
    d.Handle = "77";
    d.Situacao = palavra;
    d.Cstat = cstat;
    d.Motivo = motivo;
    d.Protocolo = "135260000000777";
    d.DtAutorizacao = "02/03/2026 09:15:00";
    // Only a cancelled document carries a cancellation time. The resend test expects this very
    // time in CANCELAMENTO_DATA, which shows that it comes from the manager's answer.
    d.DtCancelamento = palavra == "CANCELADA" ? "02/03/2026 09:30:00" : "";
    manager->PutDocument(d);
  }

  // Gives a form ready to send, by default with the point of sale as origin. Tests that change
  // PARAMETROS do so before calling this, or call setarParametrosEDocNFCe again afterwards, so
  // that the form works with the new row.
  e::TF_eDoc& Pronto(e::TOrigemEnvio_Log origem = e::oePDV) {
    e::TF_eDoc& f = CriaGerenciador();
    f.setarParametrosEDocNFCe(1, e::tcDBE, 1, origem);
    // Set after the parameters are loaded, so this caption stands whatever that call wrote there.
    f.lblAmbiente->SetCaption("Produção");
    return f;
  }

  probe::Scratch temporaria;
  // Shared between the runner setting and the test, so the test can read and clear `inicios` while
  // the form's code is adding to it.
  std::shared_ptr<Programas> programas = std::make_shared<Programas>();
};

// --- the send ------------------------------------------------------------------------

TEST_F(NFCeEnvioTest, RepliesGiveTheCouponsStateTextAndResult) {
  // One row is one send: script the manager, send with `forma`, then compare the stored state, the
  // result line, the return value and the discard list.
  struct Caso {
    const char* nome;
    // Null leaves the manager in its NORMAL mode, which authorises. The key is passed in because
    // SetOutcome applies to one key, while RejectNext and ExceptionNext apply to the next request.
    std::function<void(peers::DocumentManagerServer&, const std::string& chave)> manager;
    e::TFormaEmissao forma;
    const char* situacao;  // the coupon's, afterwards
    // Written as Fita gives it: the text with its indent, then the colour, then "negrito" when the
    // line is bold, parted by "|". Indent and colour are therefore checked along with the words.
    const char* linha;     // the result line in the control
    bool resultado;
    // True where the manager must have been told to discard the key. In this table those are the
    // two rejections with code 225, where the coupon goes back to typing and its key is released.
    bool descartada = false;
  };
  // Makes a script that only switches the mode. The captured pointer refers to a string literal,
  // so it stays valid after this lambda has returned.
  auto modo = [](const char* m) {
    return [m](peers::DocumentManagerServer& s, const std::string&) { s.SetMode("nfce", m); };
  };
  // State and return value are separate results. A DPEC send that was accepted returns true and
  // leaves "P", while a rejection returns false and leaves "D". The description of the emission
  // type matters beside its code: code 5 as "FS-DA" ends in "A" when the manager authorises
  // normally, and code 9 gives "D" as "OFFLINE" but "P" as "Contingencia Offline".
  const std::vector<Caso> casos = {
      {"authorised", nullptr, kNormal, "A", "      Autorizado o uso da NFCe|verde|negrito", true},
      {"denied",
       [](peers::DocumentManagerServer& s, const std::string& c) {
         // A denial is a final answer from the authority, so the send counts as done: it returns
         // true with state "G", and nothing is discarded although the line is red.
         s.SetOutcome(c, {"DENEGADA", "302", "Uso Denegado: Irregularidade fiscal do destinatario"});
       },
       kNormal, "G", "      Uso Denegado: Irregularidade fiscal do destinatario|vermelho|negrito", true},
      {"rejected: discarded, typing",
       [](peers::DocumentManagerServer& s, const std::string&) { s.RejectNext("225", "Rejeicao: Falha no Schema XML"); },
       kNormal, "D", "      Rejeicao: Falha no Schema XML|vermelho|negrito", false, true},
      {"lote em processamento, any letter case",
       [](peers::DocumentManagerServer& s, const std::string& c) {
         // The word is REJEITADA, yet the text says the batch is still being processed. The coupon
         // must stay in "P" and keep its key, because the authority may still authorise it;
         // compare code 225, which frees it.
         s.SetOutcome(c, {"REJEITADA", "105", "Lote em Processamento"});
       },
       kNormal, "P", "      Lote em Processamento|vermelho|negrito", false},
      {"code 150 sent", [](peers::DocumentManagerServer& s, const std::string& c) {
         // The authority's longer text for code 150 is replaced by the plain authorised text on a
         // send. The consult test below shows the other wording, which mentions the late
         // authorisation.
         s.SetOutcome(c, {"AUTORIZADA", "150", "Autorizado o uso da NF-e, autorizacao fora de prazo"});
       },
       kNormal, "A", "      Autorizado o uso da NFCe|verde|negrito", true},
      {"FS-DA accepted", modo("FSDA"), {5, "FS-DA", "Queda"}, "D",
       "      NFCe emitida em Contingência FS-DA|verde|negrito", true},
      {"FS-DA not accepted", nullptr, {5, "FS-DA", "Queda"}, "A", "      Autorizado o uso da NFCe|verde|negrito", true},
      {"FS-DA refused by the authority",
       [](peers::DocumentManagerServer& s, const std::string&) { s.RejectNext("539", "Rejeicao: Duplicidade"); },
       {5, "FS-DA", "Queda"}, "P", "      Rejeicao: Duplicidade|vermelho|negrito", false},
      {"DPEC accepted: processing", modo("DPEC"), {4, "DPEC", "Queda"}, "P",
       "      NFCe emitida em Contingência DPEC|vermelho|negrito", true},
      {"DPEC not accepted", modo("FSDA"), {4, "DPEC", "Queda"}, "D",
       "      Documento registrado em contingência FS-DA|verde|negrito", false},
      {"OFFLINE accepted: back to typing", modo("OFFLINE"), {9, "OFFLINE", "Sem internet"}, "D",
       "      NFCe emitida em Contingência OFFLINE|verde|negrito", true},
      {"OFFLINE not accepted",
       [](peers::DocumentManagerServer& s, const std::string&) { s.RejectNext("225", "Rejeicao: Falha no Schema XML"); },
       {9, "OFFLINE", "Sem internet"}, "D", "      Rejeicao: Falha no Schema XML|vermelho|negrito", false, true},
      {"FSDA always accepted", modo("FSDA"), {5, "FSDA", "Queda"}, "D",
       "      NFCe emitida em Contingência FSDA|verde|negrito", true},
      {"Contingencia Offline always accepted", modo("DPEC"), {9, "Contingencia Offline", "Queda"}, "P",
       "      NFCe emitida em Contingência Contingencia Offline|vermelho|negrito", true},
      {"EXCEPTION envia",
       [](peers::DocumentManagerServer& s, const std::string&) {
         // An exception reply to an ordinary send puts the coupon back in typing so it can be sent
         // again. The third argument ties the script to the send route, so the consult that may
         // follow is not hit by it.
         s.ExceptionNext("EspdManNFCeTx2Exception", "Arquivo inválido", "nfce/envia");
       },
       kNormal, "D", "      EspdManNFCeTx2Exception Arquivo inválido|vermelho|negrito", false},
      {"EXCEPTION envia in contingency", [](peers::DocumentManagerServer& s, const std::string&) {
         // The same reply under "Contingencia Offline" leaves the coupon in "P", not "D". The
         // failure is still reported as false and shown in red.
         s.ExceptionNext("EspdManNFCeTx2Exception", "Arquivo inválido", "nfce/envia");
       },
       {9, "Contingencia Offline", "Queda"}, "P", "      EspdManNFCeTx2Exception Arquivo inválido|vermelho|negrito",
       false},
  };
  int id = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The id also gives the key its number, so each row has its own coupon and its own key.
    // Database and manager live through the whole loop, and reused ids would mix the rows.
    ++id;
    const std::string chave = Chave(id);
    Cupom(id, "D", chave);
    // The mode set by an earlier row stays in force, so it is put back before this row's script
    // runs. Without this, the rows with a null script would inherit FSDA, DPEC or OFFLINE.
    manager->SetMode("nfce", "NORMAL");
    if (c.manager) c.manager(*manager, chave);
    e::TF_eDoc& f = Pronto();
    ui::TRichEdit fita(nullptr);
    e::TFormaEmissao forma = c.forma;
    EXPECT_EQ(f.EnviarNFCe(id, &fita, forma, e::teNFCE), c.resultado);
    EXPECT_EQ(Situacao(id), c.situacao);
    const auto linhas = Fita(fita);
    EXPECT_TRUE(Tem(linhas, c.linha)) << Juntas(linhas);
    const auto descartadas = manager->Discarded();
    // The list grows over the whole loop, so it is searched for this row's key rather than
    // measured by its size.
    EXPECT_EQ(std::count(descartadas.begin(), descartadas.end(), chave) == 1, c.descartada);
    // The emission type is stored whatever the outcome: even a rejected OFFLINE send leaves 9 in
    // the column.
    EXPECT_EQ(consulta(Coluna(id, "TIPO_EMISSAO_NFCE")), std::to_string(c.forma.codigo));
    EXPECT_FALSE(f.exceptionStandBy);
    Libera();
  }
}

TEST_F(NFCeEnvioTest, AnAuthorisedCouponKeepsItsProtocolTextAndTheAuthoritysXml) {
  const std::string chave = Chave(1);
  Cupom(1, "D", chave);
  e::TF_eDoc& f = Pronto();
  e::TFormaEmissao forma = kNormal;
  ASSERT_TRUE(f.EnviarNFCe(1, nullptr, forma, e::teNFCE));
  // What the manager holds after the send serves as the expected value for the checks below, so
  // the test does not repeat protocol, date or XML by hand.
  auto doc = manager->Document("nfce", chave);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(consulta(Coluna(1, "NUMERO_PROTOCOLO")), doc->Protocolo);
  // The column is a date and the manager gives text, so the stored value is formatted the
  // manager's way before comparing. This also shows that day and month were not swapped when the
  // text was read.
  EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy hh:nn:ss", Coluna(1, "DATA_AUTORIZACAO").AsDateTime()),
            doc->DtAutorizacao);
  EXPECT_EQ(consulta(Coluna(1, "XML_SEFAZ")), doc->Xml) << "the CDATA marks are gone";
  // Two columns hold the same XML in two shapes: XML_SEFAZ without the CDATA marks, and
  // RETORNO_SEFAZ as the raw reply with them.
  const std::string retorno = consulta(Coluna(1, "RETORNO_SEFAZ"));
  EXPECT_NE(retorno.find("<![CDATA[" + doc->Xml + "]]>"), std::string::npos) << "the whole consult";
  // The text last sent, header first.
  const std::string tx2 = consulta(Coluna(1, "TXT2"));
  // rfind with position 0 can match only at the very start, which makes this a test for a prefix.
  EXPECT_EQ(tx2.rfind("Formato=tx2\r\nNumLote=1\r\nINCLUIR\r\n", 0), 0u) << tx2;
  // The stored text must equal the posted field byte for byte, so TXT2 shows what the manager
  // received and not a second rendering.
  EXPECT_EQ(manager->Requests("nfce/envia").at(0).Field("arquivo"), tx2);
  // The consult after the send: the stored key, newest row first.
  auto consultas = manager->Requests("nfce/consulta");
  // An assertion that ends the test, because the checks below index the first element.
  ASSERT_EQ(consultas.size(), 1u);
  EXPECT_EQ(consultas[0].Field("Filtro"), "chave=" + chave);
  EXPECT_EQ(consultas[0].Field("Ordem"), "handle desc");
  EXPECT_EQ(consultas[0].Field("Visao"), "TspdNFCe");
  // The order here is a contract with interpretarRetornoNFCe, which reads the thirteen fields by
  // position. The XML has to come last because it may itself contain "|". Adding or moving a name
  // here means changing the reader too.
  EXPECT_EQ(consultas[0].Field("Campos"),
            "nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,"
            "xmldestinatario");
  // The consult after a send asks for no limit and relies on the descending order;
  // consultarNFCeManager, by contrast, sends limite=1.
  EXPECT_FALSE(consultas[0].HasField("limite"));
}

TEST_F(NFCeEnvioTest, AnAuthorisedCouponWhosePrintFailsIsStillASuccess) {
  // "L": the PDF printed here after the authorisation; the manager cannot render it.
  fx->Exec("UPDATE KORVA_PDV.PARAMETROS SET FORMA_IMPRESSAO = 'L'");
  Cupom(1, "D", Chave(1));
  e::TF_eDoc& f = Pronto();
  // Holds for one print request. It is used up by the first coupon, which is why the second one
  // prints without resetting anything.
  manager->ExceptionNext("EspdManNFCeImpressaoException", "Sem impressora", "nfce/imprime");
  ui::TRichEdit fita(nullptr);
  e::TFormaEmissao forma = kNormal;
  // The authorisation has already happened when the print fails, so the result must stay true. A
  // false here would tell the operator to send an authorised coupon again.
  EXPECT_TRUE(f.EnviarNFCe(1, &fita, forma, e::teNFCE));
  EXPECT_EQ(Situacao(1), "A");
  EXPECT_TRUE(Tem(Fita(fita), "      EspdManNFCeImpressaoException Sem impressora|vermelho|negrito"));
  EXPECT_TRUE(programas->inicios.empty());
  // Printed when the manager renders it.
  Cupom(2, "D", Chave(2));
  EXPECT_TRUE(f.EnviarNFCe(2, &fita, forma, e::teNFCE));
  ASSERT_EQ(programas->inicios.size(), 1u);
  // The file is named after the key, and the folder is joined without a separator because
  // PrivateTempFolder already ends in one.
  EXPECT_EQ(programas->inicios[0], office::PrintCommand(office::PrivateTempFolder() + Chave(2) + ".pdf"));
}

TEST_F(NFCeEnvioTest, ThePdvsNFeGoesToTheNFeServiceWithItsOwnTexts) {
  const std::string chave = Chave(1);
  Cupom(1, "D", chave);
  e::TF_eDoc& f = Pronto();
  // Goes into the form's own control, not into `fita`, so the check after the send can tell which
  // of the two was cleared.
  f.RichProgresso->AddLine("antes");
  ui::TRichEdit fita(nullptr);
  e::TFormaEmissao forma = kNormal;
  EXPECT_TRUE(f.EnviarNFCe(1, &fita, forma, e::TeNFE));
  EXPECT_EQ(f.RichProgresso->LineCount(), 0) << "the form's own control is cleared";
  const auto linhas = Fita(fita);
  EXPECT_TRUE(Tem(linhas, "   Início do Envio da NFe a SEFAZ|preto")) << Juntas(linhas);
  EXPECT_TRUE(Tem(linhas, "      Autorizado o uso da NFe|verde|negrito"));
  EXPECT_TRUE(Tem(linhas, "   Término do Envio da NFe a SEFAZ|preto"));
  // Together with the next check: the document kind alone picks the service, and the NFC-e route
  // gets nothing.
  EXPECT_EQ(manager->Requests("nfe/envia").size(), 1u);
  EXPECT_TRUE(manager->Requests("nfce/envia").empty());
  auto consultas = manager->Requests("nfe/consulta");
  ASSERT_EQ(consultas.size(), 1u);
  EXPECT_EQ(consultas[0].Field("Visao"), "TspdNFe");
  EXPECT_EQ(Situacao(1), "A");

  // A key issued offline is not sent with "ignorarmodo" as the NF-e; a
  // failure leaves exceptionStandBy as it was.
  Cupom(2, "D", Chave(2, '9'));
  // Set beforehand so that a send which cleared the flag would be noticed. An NFC-e send does
  // clear it, as the stand-by test below shows.
  f.exceptionStandBy = true;
  manager->ExceptionNext("EspdManNFCeStandByException", "Em stand-by", "nfe/envia");
  EXPECT_FALSE(f.EnviarNFCe(2, &fita, forma, e::TeNFE));
  EXPECT_TRUE(f.exceptionStandBy);
  // The key has emission type 9 and the send uses code 1, the very pair that gets "ignorarmodo"
  // for an NFC-e. As an NF-e it must be left out.
  EXPECT_EQ(manager->Requests("nfe/envia").back().Field("arquivo").find("ignorarmodo"), std::string::npos);
}

TEST_F(NFCeEnvioTest, StandByFailureIsRememberedUntilTheNextSend) {
  Cupom(1, "D", Chave(1));
  Cupom(2, "D", Chave(2));
  e::TF_eDoc& f = Pronto();
  // Stand-by lasts until it is switched off, unlike the scripts for one request, so it also covers
  // whatever the form asks after the failed send.
  manager->SetStandBy("nfce", true);
  e::TFormaEmissao forma = kNormal;
  EXPECT_FALSE(f.EnviarNFCe(1, nullptr, forma, e::teNFCE));
  EXPECT_TRUE(f.exceptionStandBy);
  EXPECT_EQ(Situacao(1), "D") << "the manager holds nothing: back to typing";
  manager->SetStandBy("nfce", false);
  // A different coupon is sent, which shows that the flag belongs to the form's last send and not
  // to a coupon.
  EXPECT_TRUE(f.EnviarNFCe(2, nullptr, forma, e::teNFCE));
  EXPECT_FALSE(f.exceptionStandBy);
}

TEST_F(NFCeEnvioTest, IgnorarModoOnlyForAnOfflineKeySentInAnotherMode) {
  struct Caso {
    char tpEmis;
    e::TFormaEmissao forma;
    bool ignora;
  };
  // The line is added when the key's emission digit is '9' and the send's code is not 9. Key 9
  // with code 5 gets it, key 9 with code 9 does not, and key 1 with code 1 does not.
  const std::vector<Caso> casos = {{'9', kNormal, true},
                                   {'9', {9, "OFFLINE", "Sem internet"}, false},
                                   {'1', kNormal, false},
                                   {'9', {5, "FS-DA", "Queda"}, true}};
  int id = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(1, c.tpEmis) + " / " + std::to_string(c.forma.codigo));
    ++id;
    Cupom(id, "D", Chave(id, c.tpEmis));
    e::TF_eDoc& f = Pronto();
    e::TFormaEmissao forma = c.forma;
    f.EnviarNFCe(id, nullptr, forma, e::teNFCE);
    // Requests pile up over the loop, so the newest one belongs to this row.
    const std::string arquivo = manager->Requests("nfce/envia").back().Field("arquivo");
    // The line break in the search makes sure that the setting starts a line of its own and is not
    // the tail of another one.
    EXPECT_EQ(arquivo.find("\r\nignorarmodo=true") != std::string::npos, c.ignora) << arquivo;
    Libera();
  }
  // A short stored key reads as "0".
  ++id;
  // Four characters have no 35th, so there is no emission digit to read. Reading it as "0" keeps
  // the send going, and since that is not '9' no "ignorarmodo" is written.
  Cupom(id, "D", "3526");
  e::TF_eDoc& f = Pronto();
  e::TFormaEmissao forma = kNormal;
  f.EnviarNFCe(id, nullptr, forma, e::teNFCE);
  EXPECT_EQ(manager->Requests("nfce/envia").back().Field("arquivo").find("ignorarmodo"), std::string::npos);
}

TEST_F(NFCeEnvioTest, TheEmissionTypeIsRewrittenOnlyBeforeTheCouponWasTransmitted) {
  Cupom(1, "D", Chave(1));
  // A filled ID_TRANSMITIDO marks a coupon that was already transmitted. Its type keeps the seeded
  // value 1, while the first coupon changes to 9 in the same kind of send.
  Cupom(2, "D", Chave(2), {{"ID_TRANSMITIDO", 5}});
  e::TF_eDoc& f = Pronto();
  e::TFormaEmissao forma{9, "OFFLINE", "Sem internet"};
  manager->SetMode("nfce", "OFFLINE");
  f.EnviarNFCe(1, nullptr, forma, e::teNFCE);
  f.EnviarNFCe(2, nullptr, forma, e::teNFCE);
  EXPECT_EQ(Coluna(1, "TIPO_EMISSAO_NFCE").AsInteger(), 9);
  EXPECT_EQ(Coluna(2, "TIPO_EMISSAO_NFCE").AsInteger(), 1);
}

TEST_F(NFCeEnvioTest, ACouponNotInTypingOrAContingencyWithoutMotiveIsRefused) {
  Cupom(1, "P", Chave(1));
  Cupom(2, "D", Chave(2));
  e::TF_eDoc& f = Pronto();
  // The expected dialog has to be queued before the call that opens it.
  dialogs->Expect(
      "Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o botão resolver caso tenha NFCe em "
      "Processamento.",
      ui::TMsgDlgType::mtWarning);
  e::TFormaEmissao forma = kNormal;
  EXPECT_FALSE(f.EnviarNFCe(1, nullptr, forma, e::teNFCE));
  dialogs->Expect("Atenção! Informe o motivo da Contingência para prosseguir! ", ui::TMsgDlgType::mtWarning);
  // Three spaces count as no motive, so the check has to look at the trimmed text and not merely
  // at its length.
  e::TFormaEmissao semMotivo{9, "OFFLINE", "   "};
  EXPECT_FALSE(f.EnviarNFCe(2, nullptr, semMotivo, e::teNFCE));
  // The short route name also takes in "nfce/envia", as the count in the resend test shows. Both
  // refusals come before anything is posted, and the states below stay as seeded.
  EXPECT_TRUE(manager->Requests("envia").empty());
  EXPECT_EQ(Situacao(1), "P");
  EXPECT_EQ(Situacao(2), "D");
}

TEST_F(NFCeEnvioTest, PaymentCode17TooEarlyStopsBeforeThePostAndIsAFailure) {
  fx->Exec("DELETE FROM KORVA_PDV.CUPOM");
  // Seeded directly, without the Cupom helper, because the last argument sets the payment code
  // that the rule looks at.
  SeedCupom(1, {{"SEQUENCIAL_CATEGORIA_PEDIDO", 7}, {"INDICADOR_PRESENCA", 2}, {"CHAVE_ACESSO", Chave(1)}}, 17);
  // Two versions of the same note are seeded with one date, and the log must still get a single
  // line.
  for (const char* versao : {"1.00", "1.10"})
    fx->Seed("KORVA_PDV.NOTA_TECNICA", {{{"CODIGO_NOTA", "2020.006"},
                                         {"VERSAO", versao},
                                         {"MODELO", "65"},
                                         {"AMBIENTE", "P"},
                                         {"DATA_VIGENCIA", core::EncodeDate(2026, 4, 1)}}});
  e::TF_eDoc& f = Pronto();
  ui::TRichEdit fita(nullptr);
  e::TFormaEmissao forma = kNormal;
  EXPECT_FALSE(f.EnviarNFCe(1, &fita, forma, e::teNFCE));
  // The coupon is left in processing although nothing was posted. An abort is thus treated
  // differently from an exception reply to an ordinary send, which gives "D".
  EXPECT_EQ(Situacao(1), "P");
  EXPECT_TRUE(manager->Requests("envia").empty());
  // The rule's line is the manager's own log; the send reports the abort.
  ASSERT_EQ(f.RichProgresso->LineCount(), 1);
  // Day and environment come from the seeded row: 1 April 2026 and "P". The test's day is 2 March
  // 2026, so the date is still ahead and the rule applies.
  EXPECT_EQ(f.RichProgresso->Lines()[0].Text,
            "Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia "
            "01/04/2026 para o ambiente de P.");
  const auto linhas = Fita(fita);
  EXPECT_TRUE(Tem(linhas, "      Operation aborted|vermelho|negrito")) << Juntas(linhas);
  // The closing dashed line is written on the abort path too, so the log of a stopped send looks
  // finished.
  EXPECT_EQ(linhas.back(), "   ----------------------------------------|preto");
}

TEST_F(NFCeEnvioTest, TheEmissionDateMovesToTodayWithinTheMonthBeforeAuthorisation) {
  // The test's day is 2 March 2026. 1 March lies in the same month and moves to the 2nd; 27
  // February is only three days back but in another month, so it stays.
  Cupom(1, "D", Chave(1), {{"DATA_EMISSAO", core::EncodeDate(2026, 3, 1)}});
  Cupom(2, "D", Chave(2), {{"DATA_EMISSAO", core::EncodeDate(2026, 2, 27)}});
  e::TF_eDoc& f = Pronto();
  f.atualizarDataEmissaoCupom(1);
  f.atualizarDataEmissaoCupom(2);
  EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy", Coluna(1, "DATA_EMISSAO").AsDateTime()), "02/03/2026");
  EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy", Coluna(2, "DATA_EMISSAO").AsDateTime()), "27/02/2026");
}

// --- replies ----------------------------------------------------------------------------------

TEST_F(NFCeEnvioTest, ConsultLinesAndTheirStates) {
  struct Caso {
    const char* linha;
    const char* situacao;
  };
  // The state comes from the fifth field, in any letter case. A rejection whose text speaks of a
  // duplicate, an existing authorisation, a missing record, a time-out or "null" gives "P", since
  // the real outcome is unsettled. The text "NULL" does not change an authorised row. A word
  // without a mapping passes through as it is, and a reply that is not a row gives "".
  const std::vector<Caso> casos = {
      {"1|K|100|Autorizado o uso|AUTORIZADA|0|||", "A"},
      {"1|K|101|Cancelamento homologado|cancelada|0|||", "C"},
      {"1|K|302|Uso denegado|Denegada|0|||", "G"},
      {"1|K|225|Falha no schema|REJEITADA|0|||", "D"},
      {"1|K|102|Inutilizada|INUTILIZADA|0|||", "D"},
      {"1|K|0|Aguardando|RECEBIDA|0|||", "RECEBIDA"},
      {"1|K|204|Rejeicao: Duplicidade de NF-e|REJEITADA|0|||", "P"},
      {"1|K|0|existe nfe ja autorizado|REJEITADA|0|||", "P"},
      {"1|K|0|Não consta na base de dados da SEFAZ|REJEITADA|0|||", "P"},
      {"1|K|0|operation timed out|REJEITADA|0|||", "P"},
      {"1|K|0|null|REJEITADA|0|||", "P"},
      {"1|K|0|NULL|AUTORIZADA|0|||", "A"},
      {"Nenhum registro encontrado", ""},
  };
  e::TF_eDoc& f = Pronto();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.linha);
    EXPECT_EQ(f.interpretarRetornoNFCe(c.linha, 5).situacao, c.situacao);
  }
  // Thirteen fields, the XML to the end of the line (delimiters inside kept);
  // the newest row first.
  e::TRetornoManager r = f.interpretarRetornoNFCe(
      "135|KEY9|100|Autorizado|AUTORIZADA|1|a@b.c|dc|02/03/2026 09:15:00|501|1|pc|<![CDATA[<x a=\"|\"/>]]>\r\nold|row",
      7);
  // The id is the caller's argument, not a field of the reply; it travels along so the result can
  // be tied to its coupon.
  EXPECT_EQ(r.id_documento, 7);
  EXPECT_EQ(r.protocolo, "135");
  EXPECT_EQ(r.chaveAcesso, "KEY9");
  // Taken from the end of the key: "KEY9" gives "9".
  EXPECT_EQ(r.digitoChaveAcesso, "9");
  EXPECT_EQ(r.codigoRetorno, "100");
  EXPECT_EQ(r.eMailEnviado, "1");
  EXPECT_EQ(r.destinatariosEmail, "a@b.c");
  EXPECT_EQ(r.dataCancelamento, "dc");
  EXPECT_EQ(r.dataAutorizacao, "02/03/2026 09:15:00");
  EXPECT_EQ(r.numero_documento, "501");
  EXPECT_EQ(r.serie_documento, "1");
  EXPECT_EQ(r.protocoloCancelamento, "pc");
  // The "|" inside the attribute does not cut the field, and the second row after the line break
  // is dropped. The CDATA marks are still present at this stage; limparXMLRetorno takes them off.
  EXPECT_EQ(r.xmlDestinatario, "<![CDATA[<x a=\"|\"/>]]>");
  EXPECT_FALSE(r.descricaoSituacao.empty()) << "from the database's description";
  // The send's reading drops the cancellation protocol.
  EXPECT_EQ(f.interpretarEnvioNFCe("135|KEY9|100|Autorizado|AUTORIZADA|1|||||||", "Normal", e::teNFCE, 7)
                .protocoloCancelamento,
            "");
}

TEST_F(NFCeEnvioTest, TheAuthoritysXmlLosesOnlyItsMarks) {
  struct Caso {
    const char* entrada;
    const char* saida;
  };
  // The marks match in any letter case, and text without marks is returned unchanged. With two
  // sections only the first pair goes, so the second keeps its own marks. The doubled backslashes
  // in the source stand for two in the input, and that trailing delimiter is removed together with
  // the closing mark.
  const std::vector<Caso> casos = {
      {"<![CDATA[<nfeProc/>]]>", "<nfeProc/>"},
      // Text before the marker stays: only the marker itself goes.
      {"ok <![CDATA[<nfeProc/>]]>", "ok <nfeProc/>"},
      {"<![cdata[<a/>]]>", "<a/>"},
      {"<nfeProc/>", "<nfeProc/>"},
      {"<![CDATA[<a/>\\\\linedelimiter]]>", "<a/>"},
      {"<![CDATA[<a/>]]><![CDATA[<b/>]]>", "<a/><![CDATA[<b/>]]>"},
      {"", ""},
  };
  for (const Caso& c : casos) EXPECT_EQ(e::limparXMLRetorno(c.entrada), c.saida) << c.entrada;
  // Not every letter keeps its case: É, Ç and Ã stay capitals, but Ë and Ü come out as "e" and
  // "u". Both ordinal signs turn into a full stop.
  EXPECT_EQ(e::ReplaceCaracteres("Autorização ÉÇÃõ Ë Ü nº 1ª"), "Autorizacao ECAo e u n. 1.");
}

TEST_F(NFCeEnvioTest, ConsultByKeyAndCode150) {
  Cupom(1, "A", Chave(1));
  Cupom(2, "A", Chave(2));
  NoManager(Chave(1), "AUTORIZADA", "150", "Autorizado fora de prazo");
  NoManager(Chave(2), "AUTORIZADA", "100", "Autorizado o uso da NF-e");
  e::TF_eDoc& f = Pronto();
  ui::TRichEdit fita(nullptr);
  e::TRetornoManager r = f.ConsultarNFCe(1, Chave(1), &fita, e::teNFCE);
  // The text is chosen by the code, not copied from the manager: 150 adds the part about the late
  // authorisation, 100 gives the plain sentence.
  EXPECT_EQ(r.descricaoRetorno, "Autorizado o uso da NFCe, Autorização Fora Do Prazo");
  EXPECT_EQ(r.situacao, "A");
  // The whole list is compared, so an extra line, another order or another colour fails. The
  // result line is plain black here, whereas a send shows it in bold green.
  EXPECT_EQ(Fita(fita), (std::vector<std::string>{"   ----------------------------------------|preto",
                                                  "   Consultando NFCe...|preto",
                                                  "      Aguardando retorno da SEFAZ...|preto",
                                                  "      Autorizado o uso da NFCe, Autorização Fora Do Prazo|preto",
                                                  "   Término da Consulta.|preto",
                                                  "   ----------------------------------------|preto"}));
  EXPECT_EQ(f.consultarNFCeManager(Chave(2), 2, e::teNFCE).descricaoRetorno, "Autorizado o uso da NFCe");
  auto c = manager->Requests("nfce/consulta").back();
  // One row is enough for a consult by key, so the request is limited to it.
  EXPECT_EQ(c.Field("limite"), "1");
  EXPECT_EQ(c.Field("Visao"), "TspdNFCe");
  // The PDV's NF-e asks the nfe service.
  EXPECT_EQ(f.consultarNFCeManager(Chave(2), 2, e::TeNFE).situacao, "");
  // The document was stored as an NFC-e, so the nfe service finds none under the same key, and the
  // state checked just above is empty.
  EXPECT_EQ(manager->Requests("nfe/consulta").back().Field("Visao"), "TspdNFe");
  // A key that carries more conditions arrives as one value.
  f.consultarNFCeManager("1+and+situacao=AUTORIZADA&Filtro=x", 3, e::teNFCE);
  c = manager->Requests("nfce/consulta").back();
  // The decoded field must equal the whole input. If the key were joined in unescaped, "+" would
  // be read as a blank and "&" would start a second Filtro.
  EXPECT_EQ(c.Field("Filtro"), "chave=1+and+situacao=AUTORIZADA&Filtro=x");
  // Looks at the raw query as well: the "&" from the key must not appear there as a separator.
  EXPECT_EQ(c.Query.find("&Filtro=x"), std::string::npos) << c.Query;
}

TEST_F(NFCeEnvioTest, DiscardAndItsFailure) {
  Cupom(1, "P", Chave(1));
  NoManager(Chave(1), "REGISTRADA", "999", "Registrada");
  e::TF_eDoc& f = Pronto();
  ui::TRichEdit fita(nullptr);
  f.DescartarNFCe(1, Chave(1), &fita, e::teNFCE);
  EXPECT_EQ(manager->Discarded(), std::vector<std::string>{Chave(1)});
  EXPECT_EQ(Fita(fita), (std::vector<std::string>{"   ----------------------------------------|preto",
                                                  "      Descartando NFCe...|preto", "      OK|preto",
                                                  "   ----------------------------------------|preto"}));
  // The first discard has removed the document, so the same call now fails. The message joins a
  // fixed opening, the manager's exception class and its text, and it is raised to the caller
  // instead of being written to the control.
  EXPECT_EQ(testkit::Raised([&] { f.DescartarNFCe(1, Chave(1), &fita, e::teNFCE); }),
            "Problemas ao descartar no Manager e-Doc! EspdManNFCeHandleNotFoundException Documento " + Chave(1) +
                " não foi encontrado");
}

// --- resolve and resend ---------------------------------------------------------------------

TEST_F(NFCeEnvioTest, ResolveKeepsTheCouponInProcessingUnlessTheManagerDoesNotHoldIt) {
  struct Caso {
    const char* nome;
    // Null lets the resolve succeed. The other scripts hit only the resolve, except stand-by,
    // which holds for the nfce service until it is switched off.
    std::function<void(peers::DocumentManagerServer&)> roteiro;
    const char* situacao;
    bool standBy;
    const char* linha;  // a line of the control
  };
  // A failed resolve proves nothing about the coupon, so it stays in "P" to be resolved again. The
  // one exception is the reply that the key is not held: nothing is pending then, and "D" lets the
  // coupon be sent anew. Moving to "D" in the other cases could lead to a second send of a coupon
  // that was already authorised.
  const std::vector<Caso> casos = {
      {"authorised", nullptr, "A", false, "   Autorizado o uso da NFCe|preto"},
      {"connection dropped",
       [](peers::DocumentManagerServer& s) { s.DropNext("nfce/resolve"); }, "P", false,
       "   A NFCe permanece em Processamento. Utilize o Resolve novamente.|vermelho|negrito"},
      {"time-out", [](peers::DocumentManagerServer& s) { s.SlowNext("nfce/resolve"); }, "P", false,
       "   A NFCe permanece em Processamento. Utilize o Resolve novamente.|vermelho|negrito"},
      {"stand-by", [](peers::DocumentManagerServer& s) { s.SetStandBy("nfce", true); }, "P", true,
       "      EspdManNFCeStandByException O Manager eDoc está em modo Stand-By|vermelho|negrito"},
      {"another manager error",
       [](peers::DocumentManagerServer& s) { s.ExceptionNext("EspdManNFCeResolveException", "Falha", "nfce/resolve"); },
       "P", false, "      EspdManNFCeResolveException Falha|vermelho|negrito"},
      {"the manager does not hold the key",
       [](peers::DocumentManagerServer& s) {
         // The exception class decides here. The row above also carries an error from the resolve,
         // but of another class, and keeps "P".
         s.ExceptionNext("EspdManNFCeHandleNotFoundException", "Documento não foi encontrado", "nfce/resolve");
       },
       "D", false, "      EspdManNFCeHandleNotFoundException Documento não foi encontrado|vermelho|negrito"},
  };
  // A silent manager answers within the client's read time.
  const e::TemposEDoc antes = e::ConfiguracaoTemposEDoc();
  // Changes the shared configuration through the returned reference, so it holds for forms created
  // later too, until it is restored after the loop.
  e::ConfiguracaoTemposEDoc().LeituraMs = 300;
  // Ten times the client's 300 ms, so the client gives up first and the case really is a time-out
  // and not a late answer.
  manager->SetHoldLimit(std::chrono::milliseconds(3000));
  int id = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ++id;
    Cupom(id, "P", Chave(id));
    NoManager(Chave(id), "REGISTRADA", "999", "Registrada");
    if (c.roteiro) c.roteiro(*manager);
    e::TF_eDoc& f = Pronto();
    ui::TRichEdit fita(nullptr);
    std::string resposta;
    // ResolverNFCe reports failures in the control and through the coupon's state. An exception
    // escaping from it would be a change for its callers.
    EXPECT_NO_THROW(resposta = f.ResolverNFCe(id, Chave(id), &fita, e::teNFCE));
    // Lets go of the request that the time-out row left hanging, so it does not reach into the
    // next row.
    manager->ReleaseHeld();
    manager->SetStandBy("nfce", false);
    EXPECT_EQ(Situacao(id), c.situacao);
    EXPECT_EQ(f.exceptionStandBy, c.standBy);
    const auto linhas = Fita(fita);
    EXPECT_TRUE(Tem(linhas, c.linha)) << Juntas(linhas);
    EXPECT_EQ(linhas.back(), "   ----------------------------------------|preto");
    // The list covers the rows run so far, so it must stay empty throughout the loop.
    EXPECT_TRUE(manager->Discarded().empty()) << "nothing is discarded on a failure";
    if (std::string(c.nome) == "time-out" || std::string(c.nome) == "connection dropped") {
      EXPECT_NE(Juntas(linhas).find("Sem resposta do Manager eDoc: "), std::string::npos);
    }
    Libera();
  }
  // The loop holds only EXPECT checks, so this line is reached after a failed check as well. An
  // ASSERT inside the loop would return early and leave the 300 ms in place for later tests.
  e::ConfiguracaoTemposEDoc() = antes;

  // A settled coupon is not resolved; the reply comes back without accents.
  ++id;
  Cupom(id, "P", Chave(id));
  // The coupon is in processing here but authorised at the manager. The manager's state decides
  // whether a resolve is allowed, so the call is refused.
  NoManager(Chave(id), "AUTORIZADA");
  e::TF_eDoc& f = Pronto();
  ui::TRichEdit fita(nullptr);
  EXPECT_EQ(f.ResolverNFCe(id, Chave(id), &fita, e::teNFCE), "");
  EXPECT_TRUE(Tem(Fita(fita), "   Somente os Cupons com a situação em: Processamento, Registrado, Enviado ou "
                              "Recebido podem ser resolvidos!|preto"));
  // One request for each row of the table, the failed ones included; the refused call added none.
  EXPECT_TRUE(manager->Requests("nfce/resolve").size() == casos.size());
  ++id;
  Cupom(id, "P", Chave(id));
  NoManager(Chave(id), "REGISTRADA", "999", "Registrada");
  manager->SetResolveOutcome(Chave(id), {"AUTORIZADA", "100", "Autorização concedida"});
  // The resolve reply has five fields and starts with the handle, unlike the consult row, which
  // starts with the protocol. The two must not be given to the same reader.
  EXPECT_EQ(f.ResolverNFCe(id, Chave(id), nullptr, e::teNFCE), "77|" + Chave(id) + "|100|Autorizacao concedida|AUTORIZADA");
}

TEST_F(NFCeEnvioTest, ResendBranches) {
  fx->Exec("UPDATE KORVA_PDV.FORMA_PAGAMENTO SET ATIVO = 1, CODIGO_FORMA_PGTO_SEFAZ = '05' WHERE ID_FORMA_PAGAMENTO = 1");
  // Authorised at the manager only: adopted.
  Cupom(1, "P", Chave(1));
  NoManager(Chave(1), "AUTORIZADA");
  // Cancelled at the manager only: marked cancelled, its receipts to be sent again.
  Cupom(2, "A", Chave(2));
  NoManager(Chave(2), "CANCELADA", "135", "Evento registrado");
  // The second receipt belongs to another coupon and is there to show that the update is limited
  // to the cancelled one.
  fx->Seed("KORVA_PDV.CUPOM_RECEBIMENTO", {{{"ID_CUPOM_RECEBIMENTO", 1}, {"ID_CUPOM", 2}, {"RECEBIMENTO_ENVIADO", 1}},
                                           {{"ID_CUPOM_RECEBIMENTO", 2}, {"ID_CUPOM", 9}, {"RECEBIMENTO_ENVIADO", 1}}});
  // Pending, rejected late by the resolve; with and without docPendente.
  for (int id : {3, 4}) {
    // Coupons 3 and 4 are seeded alike, with the offline flag set. They differ only in the last
    // argument of the resend, so any difference between them comes from docPendente.
    Cupom(id, "P", Chave(id), {{"RESOLVER_CONTINGENCIA_OFFLINE", 1}});
    NoManager(Chave(id), "REGISTRADA", "999", "Registrada");
    manager->SetResolveOutcome(Chave(id), {"REJEITADA", "704", "Rejeição: Data-Hora de Emissão atrasada"});
  }
  // Unknown to the manager: ignored and voided ("I", "N"): not transmitted.
  Cupom(5, "I", Chave(5), {{"SITUACAO_CUPOM_IGNORADO", "N"}});
  // Unknown to the manager, in processing: back to typing and sent again.
  Cupom(6, "P", Chave(6));
  // An empty key.
  Cupom(7, "D", "");
  // Known in another state: consulted again, its text decides.
  Cupom(8, "D", Chave(8));
  NoManager(Chave(8), "DENEGADA", "302", "Uso denegado");

  // One form serves all eight coupons, so the calls also show that nothing is carried over from
  // one resend to the next.
  e::TF_eDoc& f = Pronto();
  e::TFormaEmissao forma = kNormal;
  ui::TRichEdit fita(nullptr);
  EXPECT_TRUE(f.ReenviarNFCe(1, &fita, forma, "ana", e::teNFCE, 0));
  EXPECT_EQ(Situacao(1), "A");
  EXPECT_EQ(consulta(Coluna(1, "NUMERO_PROTOCOLO")), "135260000000777");
  // The full list is compared, which also shows that the adoption wrote no send lines: the coupon
  // was not posted again.
  EXPECT_EQ(Fita(fita), (std::vector<std::string>{
                            "   O Cupom está AUTORIZADO na SEFAZ e no sistema não. Será feita a atualização da "
                            "situação no sistema.|preto",
                            "   Atualização realizada!|preto", "   Autorizado o uso da NFCe|preto"}));

  // Cleared so that the check on "Atualização realizada!" cannot be met by the line left from
  // coupon 1.
  fita.Clear();
  // The system takes over the cancellation, but the resend returns false because the coupon does
  // not end up authorised.
  EXPECT_FALSE(f.ReenviarNFCe(2, &fita, forma, "ana", e::teNFCE, 0));
  EXPECT_EQ(Situacao(2), "C");
  EXPECT_EQ(consulta(Coluna(2, "CANCELAMENTO_MOTIVO")), "Cancelamento da NFCe");
  EXPECT_EQ(consulta(Coluna(2, "CANCELAMENTO_USER")), "ana");
  EXPECT_EQ(consulta(Coluna(2, "SITUACAO_WS_OFFLINE")), "P");
  // The time is the manager's cancellation time and not the moment of the update.
  EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy hh:nn:ss", Coluna(2, "CANCELAMENTO_DATA").AsDateTime()),
            "02/03/2026 09:30:00");
  EXPECT_EQ(fx->Scalar("SELECT RECEBIMENTO_ENVIADO FROM KORVA_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM = 2").AsInteger(), 0);
  EXPECT_EQ(fx->Scalar("SELECT RECEBIMENTO_ENVIADO FROM KORVA_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM = 9").AsInteger(), 1);
  EXPECT_TRUE(Tem(Fita(fita), "   Atualização realizada!|preto"));

  EXPECT_FALSE(f.ReenviarNFCe(3, nullptr, forma, "ana", e::teNFCE, 1));
  EXPECT_EQ(Situacao(3), "D");
  // With docPendente 1 the late rejection clears the flag, so the coupon is no longer marked for
  // the offline resolve.
  EXPECT_EQ(Coluna(3, "RESOLVER_CONTINGENCIA_OFFLINE").AsInteger(), 0);
  EXPECT_FALSE(f.ReenviarNFCe(4, nullptr, forma, "ana", e::teNFCE, 0));
  EXPECT_EQ(Coluna(4, "RESOLVER_CONTINGENCIA_OFFLINE").AsInteger(), 1) << "docPendente 0 leaves it";

  // Counted here so that the sends of the next two coupons can be measured as differences: none
  // for 5, exactly one for 6.
  const size_t enviosAntes = manager->Requests("envia").size();
  fita.Clear();
  EXPECT_FALSE(f.ReenviarNFCe(5, &fita, forma, "ana", e::teNFCE, 0));
  // An ignored coupon that the manager does not know becomes "B" instead of going back to typing,
  // and it must not be posted.
  EXPECT_EQ(Situacao(5), "B");
  EXPECT_EQ(manager->Requests("envia").size(), enviosAntes);
  EXPECT_EQ(Fita(fita).back(), "   Documento Não encontrado. Cupom foi ANULADA|preto");

  EXPECT_TRUE(f.ReenviarNFCe(6, nullptr, forma, "ana", e::teNFCE, 0));
  EXPECT_EQ(Situacao(6), "A");
  EXPECT_EQ(manager->Requests("envia").size(), enviosAntes + 1);

  // There is no key to ask about, so the resend fails at once.
  EXPECT_FALSE(f.ReenviarNFCe(7, nullptr, forma, "ana", e::teNFCE, 0));
  EXPECT_TRUE(f.ReenviarNFCe(8, nullptr, forma, "ana", e::teNFCE, 0));
  // The manager answers with a denial, yet the stored state does not change, and the call still
  // returns true.
  EXPECT_EQ(Situacao(8), "D") << "only consulted";
}

TEST_F(NFCeEnvioTest, RejectionHandlingClearsTheOfflineFlag) {
  Cupom(1, "D", Chave(1), {{"RESOLVER_CONTINGENCIA_OFFLINE", 1}});
  Cupom(2, "D", Chave(2), {{"RESOLVER_CONTINGENCIA_OFFLINE", 1}});
  Cupom(3, "D", Chave(3), {{"RESOLVER_CONTINGENCIA_OFFLINE", 1}});
  e::TF_eDoc& f = Pronto();
  // Uses the five-field resolve layout. Code 704 with the text about the late emission date clears
  // the flag.
  f.TratarRejeicaoManagerNFCe("77|K|704|Rejeicao: data-hora de emissao atrasada|REJEITADA", 1);
  // The class name is given in small letters, so the comparison cannot depend on letter case.
  f.TratarRejeicaoManagerNFCe("EXCEPTION|espdmannfcestandbyexception|x", 2);
  // The counter-example: an ordinary schema rejection must leave the flag set.
  f.TratarRejeicaoManagerNFCe("77|K|225|Falha no schema|REJEITADA", 3);
  EXPECT_EQ(Coluna(1, "RESOLVER_CONTINGENCIA_OFFLINE").AsInteger(), 0);
  EXPECT_EQ(Coluna(2, "RESOLVER_CONTINGENCIA_OFFLINE").AsInteger(), 0);
  EXPECT_EQ(Coluna(3, "RESOLVER_CONTINGENCIA_OFFLINE").AsInteger(), 1);
}

// --- the send log ---------------------------------------------------------------------------

TEST_F(NFCeEnvioTest, TheSendLogPerOrigin) {
  struct Caso {
    e::TOrigemEnvio_Log origem;
    bool controle;
    bool venda;  // LOG_OPERACAO_VENDA written
    bool envio;  // LOG_OPERACAO_ENVIO written
  };
  // With a control, the point of sale and the sending thread write the sale column; without one
  // they write the send column. The manager's own form writes neither during a send, because it
  // saves through "Gravar".
  const std::vector<Caso> casos = {{e::oePDV, true, true, false},
                                   {e::oePDV, false, false, true},
                                   {e::oeThreadEnvio, true, true, false},
                                   {e::oeThreadEnvio, false, false, true},
                                   {e::oeGerenciadoreDOC, true, false, false},
                                   {e::oeGerenciadoreDOC, false, false, false}};
  int id = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.origem) + (c.controle ? " with a control" : " without"));
    ++id;
    Cupom(id, "D", Chave(id));
    e::TF_eDoc& f = Pronto(c.origem);
    ui::TRichEdit fita(nullptr);
    e::TFormaEmissao forma = kNormal;
    ASSERT_TRUE(f.EnviarNFCe(id, c.controle ? &fita : nullptr, forma, e::teNFCE));
    const std::string venda = consulta(Coluna(id, "LOG_OPERACAO_VENDA"));
    const std::string envio = consulta(Coluna(id, "LOG_OPERACAO_ENVIO"));
    EXPECT_EQ(!venda.empty(), c.venda) << venda;
    EXPECT_EQ(!envio.empty(), c.envio) << envio;
    if (c.venda) {
      // The control as it stood before its last line.
      std::string esperado;
      // The bound leaves out the last line, because the log is saved just before that line is
      // added. With four lines in the control, the first three are expected, each followed by a
      // line break.
      for (int i = 0; i + 1 < fita.LineCount(); ++i) esperado += fita.Lines()[i].Text + "\r\n";
      EXPECT_EQ(venda, esperado);
    }
    if (c.envio) {
      // Without a control there is no text to copy, so the column holds just the dashed line,
      // without indent or line break.
      EXPECT_EQ(envio, "----------------------------------------");
    }
    if (c.controle) {
      const auto linhas = Fita(fita);
      EXPECT_EQ(linhas.front(), "   |preto");
      EXPECT_TRUE(Tem(linhas, "   ----------------------------------------|preto"));
      EXPECT_TRUE(Tem(linhas, "   Início do Envio da NFCe a SEFAZ|preto"));
      EXPECT_TRUE(Tem(linhas, "      Enviando arquivo...|preto"));
      EXPECT_TRUE(Tem(linhas, "      Aguardando retorno da SEFAZ...|preto"));
      EXPECT_TRUE(Tem(linhas, "      Processando retorno da SEFAZ...|preto"));
      EXPECT_TRUE(Tem(linhas, "      Autorizado o uso da NFCe|verde|negrito"));
      // Counted from the end: the closing text is last but one, followed by the dashed line that
      // the stored log lacks.
      EXPECT_EQ(linhas[linhas.size() - 2], "   Término do Envio da NFCe a SEFAZ|preto");
    }
    // The manager's own "Gravar" appends the control to what is stored.
    if (c.origem == e::oeGerenciadoreDOC && c.controle) {
      // Puts a known text in the column first, so that appending can be told from overwriting.
      fx->Exec("UPDATE KORVA_PDV.CUPOM SET LOG_OPERACAO_VENDA = 'antes;' WHERE ID_CUPOM = " + std::to_string(id));
      const int linhasAntes = fita.LineCount();
      f.RegistrarLogNFCe("Gravar", &fita, id);
      // Here the entire control is stored, its last line included, unlike the log written during a
      // send.
      EXPECT_EQ(consulta(Coluna(id, "LOG_OPERACAO_VENDA")), "antes;" + fita.Text());
      EXPECT_EQ(fita.LineCount(), linhasAntes) << "\"Gravar\" adds no line";
    }
    Libera();
  }
}

// --- printing -------------------------------------------------------------------------------

TEST_F(NFCeEnvioTest, PrintFormsOfThePdv) {
  const std::string chave = Chave(1);
  // The same key is stored as both nfce and nfe, so one key serves every print form below and the
  // kind alone decides the route.
  NoManager(chave, "AUTORIZADA");
  peers::ManagedDocument nfe = *manager->Document("nfce", chave);
  nfe.Kind = "nfe";
  manager->PutDocument(nfe);
  // Writes the form of printing and the printer's name; a null pointer becomes SQL NULL, which
  // means no printer is set. The form object has to load its parameters again after each call.
  auto forma = [&](const char* f, const char* impressora) {
    fx->Exec(std::string("UPDATE KORVA_PDV.PARAMETROS SET FORMA_IMPRESSAO = '") + f + "', NFCE_IMPRESSORA = " +
             (impressora ? std::string("'") + impressora + "'" : "NULL"));
  };
  e::TF_eDoc& f = Pronto();
  const std::string pdf = office::PrivateTempFolder() + chave + ".pdf";

  // "E": the reprint goes to the PDV's printer; the first print is the manager's.
  forma("E", "Caixa 1 & 2");
  f.setarParametrosEDocNFCe(1, e::tcDBE, 1, e::oePDV);
  EXPECT_EQ(f.ImprimirNFe_NFCeManagerEdoc("", chave, e::teNFCE, "R"), "OK");
  auto pedido = manager->Requests("nfce/imprime").back();
  // The blank and the "&" in the printer's name must be escaped, or the name would end at "Caixa 1
  // " and the rest would be read as another parameter. The check on the print job below shows that
  // it is decoded back whole.
  EXPECT_EQ(pedido.Query, "ChaveNota=" + chave +
                              "&Url=0&ModoImpressao=impressora&Impressora=Caixa%201%20%26%202&quantidade=1&TextoLivre="
                              "SEGUNDA%20VIA");
  ASSERT_EQ(manager->PrintJobs().size(), 1u);
  EXPECT_EQ(manager->PrintJobs()[0].Impressora, "Caixa 1 & 2");
  EXPECT_EQ(manager->PrintJobs()[0].TextoLivre, "SEGUNDA VIA");
  forma("E", nullptr);
  f.setarParametrosEDocNFCe(1, e::tcDBE, 1, e::oePDV);
  f.ImprimirNFe_NFCeManagerEdoc("", chave, e::teNFCE, "R");
  // The search depends on letter case: the mode value "impressora" in small letters may stay, but
  // the parameter "Impressora" must be gone.
  EXPECT_EQ(manager->Requests("nfce/imprime").back().Query.find("Impressora"), std::string::npos);
  // Counts requests on all routes, so the calls that must do nothing are shown to have asked the
  // manager for nothing at all. A key of blanks counts as empty.
  const size_t pedidos = manager->Requests().size();
  EXPECT_EQ(f.ImprimirNFe_NFCeManagerEdoc("", chave, e::teNFCE, "I"), "");
  EXPECT_EQ(f.ImprimirNFe_NFCeManagerEdoc("", "  ", e::teNFCE, "R"), "");
  EXPECT_EQ(manager->Requests().size(), pedidos);

  // "P": the print manager, for a reprint only.
  forma("P", nullptr);
  f.setarParametrosEDocNFCe(1, e::tcDBE, 1, e::oePDV);
  EXPECT_EQ(f.ImprimirNFe_NFCeManagerEdoc("", chave, e::teNFCE, "I"), "");
  EXPECT_EQ(manager->Requests().size(), pedidos);
  EXPECT_EQ(f.ImprimirNFe_NFCeManagerEdoc("", chave, e::teNFCE, "R"), "OK");
  pedido = manager->Requests("printmanager").at(0);
  EXPECT_EQ(pedido.Method, "POST");
  EXPECT_EQ(pedido.Field("chave"), chave);
  EXPECT_EQ(pedido.Field("Visao"), "TspdNFCe");
  EXPECT_EQ(pedido.Field("sincronizadopm"), "0");
  EXPECT_EQ(pedido.Field("cnpj"), kCnpjEmpresa);
  EXPECT_EQ(pedido.Field("grupo"), "GRUPO1");

  // "L": the PDF into the private folder, printed here.
  forma("L", nullptr);
  f.setarParametrosEDocNFCe(1, e::tcDBE, 1, e::oePDV);
  programas->inicios.clear();
  // Printing here returns an empty text even when it succeeds, so "" alone does not tell a caller
  // that nothing was printed. The check on the recorded start does.
  EXPECT_EQ(f.ImprimirNFe_NFCeManagerEdoc("", chave, e::teNFCE, "I"), "");
  // With url=1 the manager answers with the file's address, which is then downloaded; the free
  // text is added for a reprint only.
  EXPECT_EQ(manager->Requests("nfce/imprime").back().Query, "chavenota=" + chave + "&url=1");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  ASSERT_EQ(programas->inicios.size(), 1u);
  EXPECT_EQ(programas->inicios[0], office::PrintCommand(pdf));
  f.ImprimirNFe_NFCeManagerEdoc("", chave, e::teNFCE, "R");
  EXPECT_EQ(manager->Requests("nfce/imprime").back().Query,
            "chavenota=" + chave + "&url=1&TextoLivre=SEGUNDA%20VIA");

  // Other kinds: the NF-e's PDF, opened.
  programas->inicios.clear();
  // The file left from the "L" prints has the same name. It is removed so that the check on its
  // existence proves a new download.
  std::filesystem::remove(pdf);
  EXPECT_EQ(f.ImprimirNFe_NFCeManagerEdoc("", chave, e::TeNFE, "I"), "");
  EXPECT_EQ(manager->Requests("nfe/imprime").back().Query, "chavenota=" + chave + "&url=1&ModoImpressao=PDF");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  ASSERT_EQ(programas->inicios.size(), 1u);
  // The NF-e is opened for viewing, while the coupon's PDF above went to the print command.
  EXPECT_EQ(programas->inicios[0], office::OpenCommand(pdf));
}

TEST_F(NFCeEnvioTest, PrintedFilesComeOnlyFromTheManagerAndStayInThePrivateFolder) {
  const std::string chave = Chave(1);
  NoManager(chave, "AUTORIZADA");
  fx->Exec("UPDATE KORVA_PDV.PARAMETROS SET FORMA_IMPRESSAO = 'L'");
  e::TF_eDoc& f = Pronto();
  // Another host's address is refused before any download.
  manager->ReplyNext("http://192.0.2.1:" + std::to_string(manager->Port()) + "/arquivos/x.pdf", 200, "nfce/imprime");
  // Port and path match the manager's, so it is the host that gets the address refused. No program
  // may be started afterwards.
  EXPECT_EQ(testkit::Raised([&] { f.ImprimirNFe_NFCeManagerEdoc("", chave, e::teNFCE, "I"); }),
            "Endereço de arquivo inválido retornado pelo eDoc: http://192.0.2.1:" + std::to_string(manager->Port()) +
                "/arquivos/x.pdf");
  EXPECT_TRUE(programas->inicios.empty());
  // An error reply is the manager's error.
  EXPECT_EQ(testkit::Raised([&] { f.ImprimirNFe_NFCeManagerEdoc("", Chave(9), e::teNFCE, "I"); }),
            "EspdManNFCeHandleNotFoundException Documento " + Chave(9) + " não foi encontrado");
  // A key that names a path gives a file inside the private folder.
  f.ImprimirNFe_NFCeManagerEdoc("", chave, e::teNFCE, "I");
  // Points at the PDF just produced for the real key, so the next call downloads a real file
  // although its own key is unknown to the manager.
  const std::string endereco = manager->BaseUrl() + "/arquivos/" + chave + ".pdf";
  manager->ReplyNext(endereco, 200, "nfce/imprime");
  programas->inicios.clear();
  f.ImprimirNFe_NFCeManagerEdoc("", "../../fora", e::teNFCE, "I");
  ASSERT_EQ(programas->inicios.size(), 1u);
  // The file's path is the last argument of the recorded command.
  const std::string impresso = programas->inicios[0].back();
  // The folder's text ends in a separator, so parent_path on it gives the folder itself, which can
  // then be compared with the file's parent.
  EXPECT_EQ(std::filesystem::path(impresso).parent_path(),
            std::filesystem::path(office::PrivateTempFolder()).parent_path());
  // The slashes of the key become "_", so "../../fora" is a plain file name, ".._.._fora.pdf", and
  // no longer climbs out of the folder.
  EXPECT_TRUE(std::filesystem::exists(office::PrivateTempFolder() + ".._.._fora.pdf"));
}

}  // namespace
}  // namespace edoctest
