// The run of the Verrasco layouts (see LayoutVerrasco.h).
#include "certificates/LayoutVerrasco.h"

#include "certificates/RotinasFormulario.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "runtime/TextHelpers.h"

namespace nf::certificados {

namespace {

// Prints the rows of a form's item dataset page by page, then the observation text and the footer.
// One object carries the whole run: the next free row, the row of the last item, the page sums and
// the column shift, which its helpers read and move. Item, rule and observation rows check for a
// full page before they are written, and closing a page resets the row and the sums. The sums are
// also copied to the form after each item, because the footer routines are handed the form and not
// this object.
constexpr int kLarguraPeca = 126;
constexpr int kMaximoPecas = 3;

class ExecucaoVerrasco {
public:
  ExecucaoVerrasco(host::TF_CertificadoInspecao& form, const LayoutVerrasco& layout) : f_(form), l_(layout) {}

  void Run() {
    desloca_ = MetodoC() ? l_.deslocamentoMetodoC : 0;
    db::TQuery& itens = *f_.Q_RelatorioFrig;
    itens.First();
    // A field holding nothing but blanks counts as not typed; otherwise the text is taken as it
    // stands, untrimmed.
    const bool digitado = l_.consignatarioDigitado && !core::Trim(f_.edit_consignatario->Text()).empty();
    consignatario_ = digitado ? f_.edit_consignatario->Text() : itens.FieldByName("CONSIGNATARIO").AsString();
    destino_ = itens.FieldByName("DESTINO").AsString();
    if (!itens.IsEmpty()) CarimbaLotes(EscopoCarimbo::Selecao, l_.tagsCarimbo, LetraDocumento(f_), f_.NumeroDocumento);
    linha_ = l_.primeiraLinha;

    while (!itens.Eof()) {
      if (Cheia()) FechaPagina();
      Imprime(linha_, l_.descricao, itens.FieldByName("DESCRICAO").AsString());
      double peso = itens.FieldByName("PESO").AsFloat();
      double quantidade = itens.FieldByName("QUANTIDADE").AsFloat();
      Imprime(linha_, l_.peso, FormataPeso(peso));
      Imprime(linha_, l_.quantidade, FormataQuantidade(quantidade, l_.quantidade.largura));
      Imprime(linha_, l_.naturezaVolume, itens.FieldByName("NATUREZA_VOLUME").AsString());
      quantidadePagina_ += quantidade;
      pesoPagina_ += peso;
      itens.Next();
      // Keeps the row just printed before moving on: the "CONTINUA..." and "FINALIZADO" marks go
      // beside that item, not on the next free row.
      ultimaLinha_ = linha_;
      ++linha_;
      ++impressos_;
      EntregaSomas();
      VerificaDiversos(f_);
    }
    // The count runs over the whole job and is not reset with the page, so 12 items on pages of 8
    // still get the mark, beside the fourth item of page two.
    if (l_.colunaFinalizado && impressos_ >= 10)
      Imprime(ultimaLinha_, {.coluna = *l_.colunaFinalizado}, "FINALIZADO   ");

    // With primeiraLinha 20 and linhasItens 10, ten items leave linha_ at 30, a full page. If
    // Memo1 has a line, the page is closed, linha_ is 20 again and no rule is drawn at the top of
    // the empty page; without one, the full page is left as it is.
    if (f_.Memo1->Lines.Count() >= 1 || !Cheia()) {
      if (Cheia()) FechaPagina();
      if (linha_ != l_.primeiraLinha) {
        Imprime(linha_, l_.regra, Replica("*", l_.tamanhoRegra));
        ++linha_;
      }
    }

    if (l_.observacao == ObservacaoVerrasco::Pecas)
      Pecas();
    else
      LinhasMemo();
    Rodape();
  }

private:
  // linha_ is the next free row: with primeiraLinha 20 and linhasItens 10, rows 20 to 29 take text
  // and the page is full once linha_ reaches 30.
  bool Cheia() const { return linha_ - l_.primeiraLinha >= l_.linhasItens; }

  // The one place where the shift is added, so callers pass unshifted columns; adding it in a
  // caller would shift twice.
  void Imprime(int linha, const ColunaItem& c, const std::string& texto) {
    f_.RDprint1->ImpF(linha, c.coluna + desloca_, texto, c.fontes);
  }

  void EntregaSomas() {
    f_.Primeiro_Consignatario = consignatario_;
    f_.Primeiro_Destino = destino_;
    f_.Soma_Quantidade = quantidadePagina_;
    f_.Soma_Peso = pesoPagina_;
  }

  // The pieces that the trimmed text reaches into, cut from Memo1's text.
  void Pecas() {
    const std::string texto = f_.Memo1->Text();
    // The trimmed length sets the number of pieces: 126 characters give one, 127 give two, cut
    // from positions 1 and 127.
    const int comprimento = static_cast<int>(core::Length(core::Trim(texto)));
    for (int peca = 0; peca < kMaximoPecas && peca * kLarguraPeca < comprimento; ++peca) {
      if (Cheia()) FechaPagina();
      std::string trecho = core::Copy(texto, peca * kLarguraPeca + 1, kLarguraPeca);
      Imprime(linha_, l_.colunaObservacao, RemoveChar(f_, core::Trim(trecho)));
      ++linha_;
    }
  }

  // Every line of Memo1, whole; the label on the first and on the first row
  // of each new page. The line goes after the label's six columns (blanks
  // written over the label would erase it on the page).
  void LinhasMemo() {
    const core::TStringList& linhas = f_.Memo1->Lines;
    for (int i = 0; i < linhas.Count(); ++i) {
      bool rotulo = i == 0;
      if (Cheia()) {
        FechaPagina();
        rotulo = true;
      }
      if (rotulo) Imprime(linha_, l_.colunaObservacao, "OBS : ");
      Imprime(linha_, {.coluna = l_.colunaObservacao.coluna + 6, .fontes = l_.colunaObservacao.fontes}, linhas[i]);
      ++linha_;
    }
  }

  void Rodape() {
    if (l_.rodape == RodapeVerrasco::Certificado) {
      ImprimeTotaisCertificadoSanitarioVerrasco(f_);
      return;
    }
    db::TQuery& p = *f_.Q_Verifica_Imprime_Dados;
    if (p.FieldByName("IMPRIME_DADOS_CERTIFICADO").AsFloat() == 1 && p.FieldByName("SOMA_FRETE_NOTA").AsFloat() == 0)
      ImprimeTotaisGuiaTransitoDadosCertificado(f_);
    else
      ImprimeTotaisGuiaTransitoVerrasco(f_);
  }

  void FechaPagina() {
    // The footer must come first, while the form still holds this page's sums and the old page is
    // still the current one.
    Rodape();
    linha_ = l_.primeiraLinha;
    // ultimaLinha_ is not reset with linha_, so the mark still lands beside the last item, and it
    // has to be printed before Novapagina.
    if (l_.colunaContinua) Imprime(ultimaLinha_, {.coluna = *l_.colunaContinua}, "CONTINUA...");
    f_.RDprint1->Novapagina();
    pesoPagina_ = 0;
    quantidadePagina_ = 0;
    // While items remain, the next one hands over fresh sums by itself; after the last item
    // nothing else would replace the closed page's sums in the form.
    if (f_.Q_RelatorioFrig->Eof()) EntregaSomas();
  }

  host::TF_CertificadoInspecao& f_;
  // Borrowed like the form, not copied: the layout must outlive the run, which it does because the
  // object lives only within the ImprimeLayoutVerrasco call.
  const LayoutVerrasco& l_;
  int desloca_ = 0;
  int linha_ = 0;
  int ultimaLinha_ = 0;
  int impressos_ = 0;
  double pesoPagina_ = 0, quantidadePagina_ = 0;
  std::string consignatario_, destino_;
};

}  // namespace

void ImprimeLayoutVerrasco(host::TF_CertificadoInspecao& form, const LayoutVerrasco& layout) {
  ExecucaoVerrasco(form, layout).Run();
}

}  // namespace nf::certificados
