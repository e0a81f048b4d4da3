// The kinds' table: the rows hold what differs between the NF-e and CT-e
// roads, and a kind that is only a new row gets its own batch header from
// the shared envelope.
#include "edoc/TiposDocumento.h"

#include <gtest/gtest.h>

#include "edoc/TX2.h"
#include "edoc/tests/EdocFixture.h"
#include "host/SchemaLoader.h"

namespace edoctest {
namespace {

using nf::edoc::TLinhaLote;
using nf::edoc::TTipoDocumento;

class TiposDocumentoTest : public EdocTest {
protected:
  void SetUp() override {
    EdocTest::SetUp();
    host::LoadSchemas(fx->Session(), {"KORVA_FIS_CTE"});  // the CT-e batch sequence
  }
};

TEST_F(TiposDocumentoTest, EachKindsRowWritesItsOwnBatchHeader) {
  // A third kind as a row alone: its sequence and header lines, the rest of
  // NF-e's row.
  static const TLinhaLote cabecalho[] = {{.texto = "incluirenviMDFe"},
                                         {.texto = "idLote=", .valor = TLinhaLote::Valor::numeroLote},
                                         {.texto = "versao=", .valor = TLinhaLote::Valor::versaoModal},
                                         {.texto = "salvarenviMDFe"}};
  TTipoDocumento mdfe = nf::edoc::kTipoNFe;
  mdfe.envio.sequencia = "KORVA_NFE.SQ_NUMERO_LOTE";
  mdfe.envio.cabecalho = cabecalho;
  mdfe.envio.linhasCabecalho = 4;
  struct Case {
    const char* name;
    const TTipoDocumento* tipo;
    std::string versao;
    int64_t numero;
    std::string texto;
  };
  const Case cases[] = {
      {"NF-e: the number line only, whatever the version", &nf::edoc::kTipoNFe, "4.00", 1,
       "NumLote=1\r\nFormato=tx2\r\n"},
      {"CT-e: the batch group with number and version", &nf::edoc::kTipoCTe, "3.00", 1,
       "incluirenviCTe\r\nidLote=1\r\nversao=3.00\r\nsalvarenviCTe\r\nFormato=tx2\r\n"},
      {"CT-e's sequence is its own", &nf::edoc::kTipoCTe, "3.00", 2,
       "incluirenviCTe\r\nidLote=2\r\nversao=3.00\r\nsalvarenviCTe\r\nFormato=tx2\r\n"},
      {"a new row draws from the sequence it names", &mdfe, "3.00", 2,
       "incluirenviMDFe\r\nidLote=2\r\nversao=3.00\r\nsalvarenviMDFe\r\nFormato=tx2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::TStringList lote;
    EXPECT_EQ(nf::edoc::AbreLote(*c.tipo, lote, c.versao), c.numero);
    EXPECT_EQ(nf::edoc::TextoTX2(lote), c.texto);
  }
  // The NF-e's number line alone is the same header.
  core::TStringList numero;
  EXPECT_EQ(nf::edoc::gerarNumeroLote(numero), 3);
  EXPECT_EQ(numero.Text(), "NumLote=3\r\n");
}

TEST_F(TiposDocumentoTest, RowsHoldWhereTheRoadsDifferOnPurpose) {
  const TTipoDocumento& nfe = nf::edoc::kTipoNFe;
  const TTipoDocumento& cte = nf::edoc::kTipoCTe;
  // A send of more than 50 invoices is refused; CT-e has no limit.
  EXPECT_EQ(nfe.verificacao.maximoEnvio, 50);
  EXPECT_EQ(cte.verificacao.maximoEnvio, 0);
  // Every mode but the normal one needs a motive for NF-e; only FS-DA for CT-e.
  for (int16_t modo : {1, 4, 5, 6, 7, 8}) {
    SCOPED_TRACE(modo);
    EXPECT_EQ(nfe.verificacao.exigeMotivo(modo), modo != 1);
    EXPECT_EQ(cte.verificacao.exigeMotivo(modo), modo == 5);
  }
  // The batch consult's key: NF-e reads it at "|" whatever the delimiter and
  // needs a third field; CT-e reads it at the configured delimiter.
  struct Linha {
    const char* linha;
    const char* delimitador;
    const char* chaveNFe;
    const char* chaveCTe;
  };
  const Linha linhas[] = {{"123|3526|100|Autorizado", "|", "3526", "3526"},
                          {"123#3526#100", "#", "", "3526"},
                          {"123|3526#100", "#", "", "100"},
                          {"123|3526", "|", "", "3526"},
                          {"123", "|", "", ""}};
  for (const Linha& l : linhas) {
    SCOPED_TRACE(l.linha);
    EXPECT_EQ(nfe.envio.chaveDaLinha(l.linha, l.delimitador), l.chaveNFe);
    EXPECT_EQ(cte.envio.chaveDaLinha(l.linha, l.delimitador), l.chaveCTe);
  }
  // A failed resolve discards a CT-e and puts it back in typing; an NF-e
  // stays in processing. The manager's pending words differ in one.
  EXPECT_FALSE(nfe.resolve.descartaAoFalhar);
  EXPECT_TRUE(cte.resolve.descartaAoFalhar);
  auto pendentes = [](const TTipoDocumento& t) {
    return std::vector<std::string>(t.resolve.pendentes, t.resolve.pendentes + t.resolve.quantosPendentes);
  };
  EXPECT_EQ(pendentes(nfe), (std::vector<std::string>{"P", "", "REGISTRADA", "ENVIADA", "RECEBIDA"}));
  EXPECT_EQ(pendentes(cte), (std::vector<std::string>{"P", "", "REGISTRADA", "ENVIADA", "REJEITADA"}));
  // The resolve runs in the normal mode, for NF-e in SCAN (3) too.
  for (int16_t modo : {1, 3, 5, 7}) {
    SCOPED_TRACE(modo);
    EXPECT_EQ(nfe.resolve.permiteModo(modo), modo == 1 || modo == 3);
    EXPECT_EQ(cte.resolve.permiteModo(modo), modo == 1);
  }
}

}  // namespace
}  // namespace edoctest
