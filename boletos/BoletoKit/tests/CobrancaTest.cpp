// The collection frame: which bank answers, what reaches the file, and the
// refusals of return files of no known layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Fixture.h"
#include "boletos/BoletoKit/bkBancos.h"
#include "boletos/BoletoKit/bkCobranca.h"
#include "platform/core/Exceptions.h"
#include "testkit/Raised.h"

namespace nf::boletos {
namespace {

namespace fs = std::filesystem;
using teste::NovoTitulo;

// Gives each test a folder of its own, with helpers that write and read files as raw bytes so that
// line ends stay exactly as given.
class Cobranca : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp needs the six X at the end and writes the real name over them, so it gets a mutable
    // buffer, and pasta_ is set only after the call.
    std::string modelo = (fs::temp_directory_path() / "boletoXXXXXX").string();
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    pasta_ = modelo;
  }
  void TearDown() override {
    fs::remove_all(pasta_);
  }
  std::string Arquivo(const char* nome) const { return (pasta_ / nome).string(); }
  void Gravar(const std::string& caminho, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // caller goes on.
    std::ofstream(caminho, std::ios::binary) << bytes;
  }
  static std::string Ler(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  // Builds a 400-character header. The literal is 19 characters and 57 blanks follow, so the
  // three-character bank code starts at offset 76.
  static std::string Cabecalho400(const char* banco) {
    std::string h = "02RETORNO01COBRANCA" + std::string(57, ' ') + banco;
    return h + std::string(400 - h.size(), ' ');
  }
  fs::path pasta_;
};

TEST_F(Cobranca, RemittanceAsksTheFirstTitlesBank) {
  TbkCobranca c;
  c.NomeArquivo = Arquivo("remessa.txt");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { c.GerarRemessa(); }),
            "Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");

  c.Titulos.Add(*NovoTitulo("707"));
  c.Titulos.Add(*NovoTitulo("001"));
  // Bank 707 declines by returning false, without an exception or a file. The second title's bank,
  // 001, would have raised, so only the first was asked.
  EXPECT_FALSE(c.GerarRemessa());
  EXPECT_FALSE(fs::exists(c.NomeArquivo));
  EXPECT_EQ(c.TipoMovimento, tmRemessa);

  // Removing the first title brings 001 to the front, and the same call now raises.
  c.Titulos.Remove(&c.Titulos.Items(0));
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { c.GerarRemessa(); }),
            "Geração de arquivo remessa não está disponível para o banco 001 - Banco do Brasil SA");
  EXPECT_FALSE(fs::exists(c.NomeArquivo));

  // Code 999 is changed in place and gives another message: the bank is unknown, not merely
  // without remittance support.
  c.Titulos.Items(0).Cedente.ContaBancaria.Banco.SetCodigo("999");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { c.GerarRemessa(); }),
            "Processamento de arquivos remessa / retorno para o banco 999 não está disponível");
}

TEST_F(Cobranca, RemittanceReplacesTheFileWithCrLfLines) {
  TbkCobranca c;
  c.NomeArquivo = Arquivo("remessa.txt");
  c.TipoMovimento = tmRemessaTeste;
  // The old content is longer than the 1206 bytes expected, so any part of it left behind would
  // show in the size.
  Gravar(c.NomeArquivo, std::string(5000, 'x'));
  auto t = NovoTitulo("341");
  t->Cedente.ContaBancaria.NumeroConta = "12345";
  t->Sacado.Nome = "José Ação";
  c.Titulos.Add(*t);
  EXPECT_TRUE(c.GerarRemessa());
  // A test movement set by the caller is kept and not turned into tmRemessa.
  EXPECT_EQ(c.TipoMovimento, tmRemessaTeste);
  std::string bytes = Ler(c.NomeArquivo);
  // Three records of 400 characters, each followed by CR and LF: 3 times 402 bytes.
  ASSERT_EQ(bytes.size(), 3u * 402u);
  for (size_t linha = 0; linha < 3; ++linha) EXPECT_EQ(bytes.substr(linha * 402 + 400, 2), "\r\n");
  // Skips the first record and its line end, then 234 characters of the second. The name loses its
  // accents, goes to capitals and is padded with blanks to 30.
  EXPECT_EQ(bytes.substr(402 + 234, 30), "JOSE ACAO                     ");
}

TEST_F(Cobranca, ReturnFilesOfUnknownFormAreRefused) {
  TbkCobranca c;
  c.Titulos.Add(*NovoTitulo("341"));
  c.NomeArquivo = Arquivo("nao-existe.ret");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { c.LerRetorno(); }),
            "O arquivo " + c.NomeArquivo + " não foi localizado");
  // The titles already held are dropped even though the file was not found.
  EXPECT_EQ(c.Titulos.Count(), 0);

  c.NomeArquivo = Arquivo("curto.ret");
  Gravar(c.NomeArquivo, Cabecalho400("341") + "\r\n1\r\n");
  // A valid header with only one line after it gives false instead of an exception.
  EXPECT_FALSE(c.LerRetorno());

  // The first line's width picks the layout, and its content is checked afterwards. So 400
  // characters of X are refused as CNAB400, and LayoutArquivo keeps that value after the refusal.
  Gravar(c.NomeArquivo, std::string(400, 'X') + "\r\n1\r\n9\r\n");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { c.LerRetorno(); }),
            c.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
  EXPECT_EQ(c.LayoutArquivo, laCNAB400);

  // Ends its lines with LF alone; the first line must still measure 240.
  Gravar(c.NomeArquivo, std::string(240, '1') + "\n1\n9\n");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { c.LerRetorno(); }),
            c.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");

  Gravar(c.NomeArquivo, std::string(100, '1') + "\r1\r9\r");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { c.LerRetorno(); }),
            c.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400");
  EXPECT_EQ(c.LayoutArquivo, laOutro);
}

TEST_F(Cobranca, ReturnIsHandedToTheBankInTheHeader) {
  TbkCobranca c;
  c.NomeArquivo = Arquivo("retorno.ret");
  // Set to the opposite value first, so that the change to tmRetorno can be seen.
  c.TipoMovimento = tmRemessa;

  Gravar(c.NomeArquivo, Cabecalho400("707") + "\r\n1\r\n9\r\n");
  EXPECT_TRUE(c.LerRetorno());  // the bank reads nothing, the frame still answers true
  EXPECT_EQ(c.TipoMovimento, tmRetorno);

  Gravar(c.NomeArquivo, Cabecalho400("001") + "\r\n1\r\n9\r\n");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { c.LerRetorno(); }),
            "Processamento de arquivo retorno não está disponível para o banco 001 - Banco do Brasil SA");

  // The code is taken as it stands, blanks included: "  1" is not read as 001, and the message
  // repeats it with its spaces.
  Gravar(c.NomeArquivo, Cabecalho400("  1") + "\r\n1\r\n9\r\n");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { c.LerRetorno(); }),
            "Processamento de arquivos remessa / retorno para o banco   1 não está disponível");

  // A 240-character header names its bank in its first three characters:
  // the Itaú reader, which knows only CNAB400, refuses it.
  std::string h240 = "341" + std::string(139, '0') + "2";
  h240 += std::string(240 - h240.size(), ' ');
  // The three bytes of the UTF-8 mark must not count towards the width. With them the line would
  // measure 243 and not be recognised as CNAB240.
  Gravar(c.NomeArquivo, "\xEF\xBB\xBF" + h240 + "\r\nDetalhe\r\n9\r\n");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { c.LerRetorno(); }), c.NomeArquivo + " não é um arquivo de retorno de cobrança");
  EXPECT_EQ(c.LayoutArquivo, laCNAB240);
}

}  // namespace
}  // namespace nf::boletos
