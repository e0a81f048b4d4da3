// The run of the simple certificate layouts (see LayoutSimples.h).
#include "certificates/LayoutSimples.h"

#include "certificates/RotinasFormulario.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "runtime/TextHelpers.h"

namespace nf::certificados {

namespace {

// Prints a certificate from the rows of Q_RelatorioFrig on one of two print components, with the
// observation after the items and a footer closing each page. Cabecalho fills v_ and observacao_
// from the first row and the form before anything prints, so a failed date lookup leaves no
// half-printed page. Run then moves linha_ down the item area, and FechaPagina closes a full page
// before the next line needs it. The page sums live in v_, which is handed to ImprimeCelulas at
// each footer.
class ExecucaoSimples {
public:
  ExecucaoSimples(host::TF_CertificadoInspecao& form, const LayoutSimples& layout)
      : f_(form), l_(layout), p_(layout.impressora == 2 ? *form.RDprint2 : *form.RDprint1) {}

  void Run() {
    if (l_.linhasPagina) p_.TamanhoQteLinhas = *l_.linhasPagina;
    if (l_.colunasPagina) p_.TamanhoQteColunas = *l_.colunasPagina;
    p_.FonteTamanhoPadrao = l_.fontePadrao;
    db::TQuery& itens = *f_.Q_RelatorioFrig;
    itens.First();
    Cabecalho();
    linha_ = l_.primeiraLinha;

    while (!itens.Eof()) {
      if (Cheia()) FechaPagina(ocItens);
      Imprime(linha_, l_.descricao, Cortado(itens.FieldByName("DESCRICAO").AsString(), l_.descricao.largura));
      double peso = itens.FieldByName("PESO").AsFloat();
      double quantidade = itens.FieldByName("QUANTIDADE").AsFloat();
      Imprime(linha_, l_.peso, AlinhaDireita(core::FormatFloat(",0.000", peso), l_.peso.largura));
      Imprime(linha_, l_.quantidade, FormataQuantidade(quantidade, l_.quantidade.largura));
      Imprime(linha_, l_.naturezaVolume, itens.FieldByName("NATUREZA_VOLUME").AsString());
      v_.quantidadePagina += quantidade;
      v_.pesoPagina += peso;
      itens.Next();
      // Observation lines do not update this, so "CONTINUA..." is placed from the last item's row
      // even when a piece closes the page.
      ultimaLinha_ = linha_;
      ++linha_;
      VerificaDiversos(f_);
    }

    const int comprimento = static_cast<int>(core::Length(observacao_));
    bool regra = l_.condicaoRegra == CondicaoRegra::LinhasMemo ? f_.Memo1->Lines.Count() >= 1 : comprimento >= 1;
    // A full page without an observation condition gets no rule and opens no new page. When the
    // condition holds on a full page, the page is closed and linha_ is back at the first row, so
    // the rule is left out there too.
    if (regra || !Cheia()) {
      if (Cheia()) FechaPagina(ocObservacao);
      if (linha_ != l_.primeiraLinha) {
        Imprime(linha_, l_.regra, Replica("*", l_.tamanhoRegra));
        ++linha_;
      }
    }

    // The test asks whether the text reaches the piece's first character: 253 characters at width
    // 126 give starts 1, 127 and 253, so three pieces, the last of one character.
    for (int peca = 1; (peca - 1) * l_.larguraPeca < comprimento; ++peca) {
      if (l_.maximoPecas > 0 && peca > l_.maximoPecas) break;
      if (Cheia()) FechaPagina(peca == 3 ? ocTerceiraPeca : ocObservacao);
      std::string texto = core::Copy(observacao_, (peca - 1) * l_.larguraPeca + 1, l_.larguraPeca);
      Imprime(linha_, l_.observacao, RemoveChar(f_, core::Trim(texto)));
      ++linha_;
      if (peca == 3 && l_.temperaturaAposTerceiraPeca) {
        Imprime(linha_, l_.observacao, f_.edGrau1->Text() + " " + f_.edGrau2->Text());
        ++linha_;
      }
    }
    // linha_ is not advanced because only the footer follows.
    if (l_.linhaTemperatura) Imprime(linha_, l_.observacao, "Temp.: " + f_.edGrau1->Text() + " " + f_.edGrau2->Text());
    ImprimeCelulas(f_, p_, l_.rodape, v_, ocFinal);
  }

private:
  // Uses >= because the temperature line after the third piece is printed without a check: if that
  // piece takes the last row, linha_ ends one row further than a full area.
  bool Cheia() const { return linha_ - l_.primeiraLinha >= l_.linhasItens; }

  static std::string Cortado(const std::string& texto, int largura) {
    return largura > 0 ? core::Copy(texto, 1, largura) : texto;
  }

  void Imprime(int linha, const ColunaItem& c, const std::string& texto) {
    if (c.fontes == kFontePadrao)
      p_.Imp(linha, c.coluna, texto);
    else
      p_.ImpF(linha, c.coluna, texto, c.fontes);
  }

  void Cabecalho() {
    db::TQuery& itens = *f_.Q_RelatorioFrig;
    auto digitado = [](ui::TEdit* e) { return !core::Trim(e->Text()).empty(); };
    // The prefix goes before typed names as well as names from the dataset.
    const std::string sif = l_.sifNoRemetente ? itens.FieldByName("SIF_EMPRESA").AsString() + " - " : "";
    v_.remetente = sif + (digitado(f_.edit_remetente) ? f_.edit_remetente->Text()
                                                       : itens.FieldByName("REMETENTE").AsString());
    // The shipper is the sender's firm unless typed otherwise.
    v_.embarcador = sif + (digitado(f_.edit_embarcador) ? f_.edit_embarcador->Text()
                                                         : itens.FieldByName("REMETENTE").AsString());
    if (!digitado(f_.edit_consignatario))
      v_.consignatario = itens.FieldByName("CONSIGNATARIO").AsString();
    else
      v_.consignatario = l_.consignatarioAparado ? core::Trim(f_.edit_consignatario->Text())
                                                 : f_.edit_consignatario->Text();
    if (f_.edit_data_emissao->Date() > 0)
      v_.data = f_.edit_data_emissao->Date();
    else if (l_.data == DataSimples::Faturamento)
      v_.data = DataFaturamento(itens.FieldByName("CODIGO_EMPRESA").AsInteger());
    else
      v_.data = itens.FieldByName("DATA_EMISSAO").AsDateTime();
    v_.formatoAno = l_.formatoAno;
    observacao_ = core::Trim(f_.Memo1->Text() + " " +
                             f_.Q_Pedidos->FieldByName("OBSERVACAO_CERTIFICADO").AsString());
  }

  // The footer needs the closing page's sums, so they are zeroed only after it has printed.
  void FechaPagina(Ocasiao ocasiao) {
    ImprimeCelulas(f_, p_, l_.rodape, v_, ocasiao);
    Imprime(ultimaLinha_ + l_.linhasAbaixoContinua, {.coluna = l_.colunaContinua, .fontes = l_.fontesContinua},
            "CONTINUA...");
    p_.Novapagina();
    linha_ = l_.primeiraLinha;
    v_.pesoPagina = 0;
    v_.quantidadePagina = 0;
  }

  host::TF_CertificadoInspecao& f_;
  const LayoutSimples& l_;
  print::TRDprint& p_;
  int linha_ = 0;
  int ultimaLinha_ = 0;
  // Kept whole; pieces are cut by position, so the length taken once in Run stays valid.
  std::string observacao_;
  ValoresRodape v_;
};

}  // namespace

void ImprimeLayoutSimples(host::TF_CertificadoInspecao& form, const LayoutSimples& layout) {
  ExecucaoSimples(form, layout).Run();
}

}  // namespace nf::certificados
