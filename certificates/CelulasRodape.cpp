// The footer cells of the short and simple layouts (see CelulasRodape.h).
#include "certificates/CelulasRodape.h"

#include <optional>

#include "certificates/RotinasFormulario.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "runtime/TextHelpers.h"

namespace nf::certificados {

namespace {

// Turns table cells into text for one footer. ImprimeCelulas first asks NoMetodo, then either
// Lista, which prints by itself, or Texto, which returns the text or nothing. Texto leaves the
// current cell in celula_ for Troca to consult, so an instance handles one cell at a time.
class Celulas {
public:
  Celulas(host::TF_CertificadoInspecao& f, const ValoresRodape& v) : f_(f), v_(v) {}

  // Whether the cell prints under the site's billing method.
  bool NoMetodo(const CelulaRodape& c) {
    // Returns before EmMetodoC, so a cell without a method condition causes no configuration read
    // here.
    if (c.metodo == MetodoRodape::Qualquer) return true;
    // Compares two truths: outside method C, an OutroMetodo cell gives false == false and prints,
    // while a MetodoC cell gives false == true and is left out.
    return EmMetodoC() == (c.metodo == MetodoRodape::MetodoC);
  }

  // The cell's text; nothing for a cell that prints nothing this time.
  std::optional<std::string> Texto(const CelulaRodape& c) {
    using enum CampoRodape;
    // Must be set before the switch, because Troca reads trocaPreenchida through it.
    celula_ = &c;
    switch (c.campo) {
      case Notas: return !f_.edit_notas->Text().empty() ? f_.edit_notas->Text() : Coluna("NOTAS");
      case NotasItem: return Coluna("NOTAS");
      case Serie: return f_.edSerie->Text();
      case PesoPagina: return FormataPeso(v_.pesoPagina);
      case QuantidadePagina: return AlinhaDireita(core::FormatFloat(",0.000", v_.quantidadePagina), 9);
      case QuantidadePagina2: return FormataQuantidade(v_.quantidadePagina, 10);
      case Temperatura: return f_.edGrau1->Text() + " " + f_.edGrau2->Text();
      case PontoEmbarque: return Troca(f_.edtPontoEmbarque, Coluna("PONTO_EMBARQUE"));
      case PontoEmbarque21: return core::Copy(Coluna("PONTO_EMBARQUE"), 1, 21);
      case PontoEmbarque21Troca: return core::Copy(Troca(f_.edtPontoEmbarque, Coluna("PONTO_EMBARQUE")), 1, 21);
      case Remetente: return Troca(f_.edtRemetente, Coluna("REMETENTE"));
      case RemetenteCabecalho: return Troca(f_.edtRemetente, v_.remetente);
      case RemetenteTexto: return v_.remetente;
      case Marca: return Troca(f_.edtMarca, Coluna("MARCA"));
      case MarcaFantasia:
        return Troca(f_.edtMarca, Coluna("NOME_FANTASIA") + " - S.I.F.: " + Coluna("SIF_EMPRESA"));
      case Consignatario:
        // Only the typed text is cut to the cell's width; "DIVERSOS" and the header's consignee go
        // out whole.
        if (!f_.edit_consignatario->Text().empty())
          return c.largura > 0 ? core::Copy(f_.edit_consignatario->Text(), 1, c.largura) : f_.edit_consignatario->Text();
        return f_.ImprimeDiversos ? "DIVERSOS" : v_.consignatario;
      case ConsignatarioDiversos: return f_.ImprimeDiversos ? "DIVERSOS" : v_.consignatario;
      case Origem: return OrigemTexto(true);
      // Outside method C with the switch off this gives an empty string, not nullopt, so the cell
      // is still sent to the printer.
      case OrigemMetodoC: return OrigemTexto(EmMetodoC());
      case OrigemItem: return Troca(f_.edtEstabelecimentoOrigem, Coluna("ESTABELECIMENTO_ORIGEM"));
      case Embarcador: return Troca(f_.edtEmbarcador, Coluna("EMBARCADOR"));
      case EmbarcadorCabecalho: return Troca(f_.edtEmbarcador, v_.embarcador);
      case EmbarcadorTexto: return v_.embarcador;
      case EmbarcadorEmpresa:
        return Troca(f_.edtEmbarcador,
                     Coluna("SIF_EMPRESA") + " - " + f_.Q_Empresa->FieldByName("NOME_EMPRESA").AsString());
      case VeiculoRodoviario: return "RODOVIARIO - " + Coluna("PLACA_VEICULO");
      case PlacaVeiculo: return Coluna("PLACA_VEICULO");
      case MeioTransporte: return Coluna("MEIO_TRANSPORTE");
      case Destino:
        if (!f_.edit_destino->Text().empty()) return f_.edit_destino->Text();
        return f_.ImprimeDiversos ? "DIVERSOS" : Coluna("DESTINO");
      case DestinoDiversos: return f_.ImprimeDiversos ? "DIVERSOS" : Coluna("DESTINO");
      case HoraLacre: {
        core::TDateTime hora = f_.AdrockDateTimeEdit3->Time();
        // Zero is also midnight in a TDateTime, so a time of 00:00:00 leaves the cell out;
        // HoraLacreSempre prints it.
        if (hora == 0) return std::nullopt;
        return core::TimeToStr(hora);
      }
      case Lacre: return Coluna("NUMERO_LACRE");
      case Vias:
        if (f_.edVias->Value() <= 0) return std::nullopt;
        return FormataVias(static_cast<double>(f_.edVias->Value()));
      case ViasSempre: return FormataVias(static_cast<double>(f_.edVias->Value()));
      case ViasTexto:
        if (f_.edVias->Value() <= 0) return std::nullopt;
        return f_.edVias->Text();
      case CidadeEmpresaVirgula: return AlinhaDireita(f_.Q_Empresa->FieldByName("CIDADE").AsString() + ",", 30);
      case CidadeItem: return AlinhaDireita(Coluna("CIDADE"), 24);
      case CidadeItemVirgula: return AlinhaDireita(Coluna("CIDADE") + ",", 24);
      case NomeEmpresa: return f_.Q_Empresa->FieldByName("NOME_EMPRESA").AsString();
      case Texto: return std::string(c.texto ? c.texto : "");
      case TextoSif: return std::string(c.texto ? c.texto : "") + Coluna("SIF");
      case Dia: return DiaData(v_.data);
      case Mes: return MesData(v_.data);
      case Ano: return core::FormatDateTime(v_.formatoAno, v_.data);
      // Works by side effect: the query is reopened at this cell's place in the table order, and
      // nullopt keeps anything from being printed.
      case ReabreSif:
        f_.Q_SIF->Close();
        f_.Q_SIF->Open();
        return std::nullopt;
      case DadoItem: return Cortado(Coluna(c.texto ? c.texto : ""), c.largura);
      case QuantidadePaginaLargura: return FormataQuantidade(v_.quantidadePagina, c.largura);
      case TemperaturaRotulo: return "Temp.: " + f_.edGrau1->Text() + " " + f_.edGrau2->Text();
      case HoraLacreSempre: return core::TimeToStr(f_.AdrockDateTimeEdit3->Time());
      case LacreSif: return Coluna("NUMERO_LACRE") + " / S.I.F " + Coluna("SIF");
      case LacreSifPreenchido:
        // The value is not trimmed, so a seal number made only of blanks counts as filled.
        if (Coluna("NUMERO_LACRE").empty()) return std::nullopt;
        return Coluna("NUMERO_LACRE") + " / S.I.F " + Coluna("SIF");
      case ViasTextoSempre: return f_.edVias->Text();
      case CidadeEmpresa: return AlinhaDireita(f_.Q_Empresa->FieldByName("CIDADE").AsString(), 30);
      case TextoSifPlanta: return std::string(c.texto ? c.texto : "") + SifPlanta();
      case MarcaSifPlanta: return Troca(f_.edtMarca, std::string(c.texto ? c.texto : "") + SifPlanta());
      case RemetenteSifEmpresa: return Troca(f_.edtRemetente, Coluna("SIF_EMPRESA") + " - " + v_.remetente);
      case EmbarcadorSifEmpresa: return Troca(f_.edtEmbarcador, Coluna("SIF_EMPRESA") + " - " + v_.embarcador);
      case ListaSif: return std::nullopt;  // several cells: see Lista
      case ObservacaoPeca1: return Peca(1, c.largura);
      case ObservacaoPeca2: return Peca(2, c.largura);
      case AnoQuatroDigitos: return AnoData(v_.data);
    }
    // Reached only if campo holds a value that is no enumerator, since each case returns.
    return std::nullopt;
  }

  // Q_SIF reopened; each SIF after the cell's text, 5 columns apart.
  void Lista(print::TRDprint& impressora, const CelulaRodape& c) {
    f_.Q_SIF->Close();
    f_.Q_SIF->Open();
    int coluna = c.posicao.coluna;
    // The column advances once per row, even when a SIF is blank: from column 10, three rows print
    // at 10, 15 and 20. With no rows nothing prints, not even the cell's own text.
    for (f_.Q_SIF->First(); !f_.Q_SIF->Eof(); f_.Q_SIF->Next(), coluna += 5)
      impressora.ImpF(c.posicao.linha, coluna, std::string(c.texto ? c.texto : "") +
                                                   f_.Q_SIF->FieldByName("SIF").AsString(), c.fontes);
  }

private:
  bool EmMetodoC() {
    // The optional tells "not asked yet" from a cached false, so the method is looked up at most
    // once per instance.
    if (!metodoC_) metodoC_ = MetodoC();
    return *metodoC_;
  }
  static std::string Cortado(const std::string& texto, int largura) {
    return largura > 0 ? core::Copy(texto, 1, largura) : texto;
  }
  // A fixed plant SIF wins over the row's; only an empty one falls back to the current row.
  std::string SifPlanta() const { return !v_.sifPlanta.empty() ? v_.sifPlanta : Coluna("SIF"); }
  // The observation's piece `n` (1 or 2) of `largura` characters.
  std::optional<std::string> Peca(int n, int largura) const {
    std::string obs = Coluna("OBSERVACAO_CERTIFICADO");
    // A wholly blank observation yields nothing for either piece.
    if (core::Trim(obs).empty()) return std::nullopt;
    // Copy counts from 1: with a width of 60, piece 1 starts at 1 and piece 2 at 61.
    std::string peca = core::Copy(obs, (n - 1) * largura + 1, largura);
    // Tests everything after the earlier pieces, not just this one. A blank second piece with text
    // beyond it therefore still yields an empty string rather than nullopt.
    if (n > 1 && core::Trim(core::Delete(obs, 1, (n - 1) * largura)).empty()) return std::nullopt;
    return RemoveChar(f_, core::Trim(peca));
  }

  std::string Coluna(const char* nome) const { return f_.Q_RelatorioFrig->FieldByName(nome).AsString(); }
  bool Transferencia() const { return f_.CheckBox2->Checked(); }
  std::string Troca(ui::TEdit* edicao, const std::string& valor) const {
    // With trocaPreenchida an empty edit keeps the value; without it, an empty edit under the
    // switch replaces the value with blank text.
    if (celula_ && celula_->trocaPreenchida && edicao->Text().empty()) return valor;
    return Transferencia() ? edicao->Text() : valor;
  }
  // The switch's edit; else, when `doDataset`, ESTABELECIMENTO_ORIGEM or the
  // brand and SIF; else nothing.
  std::string OrigemTexto(bool doDataset) const {
    // Reads the edit directly instead of through Troca, so trocaPreenchida has no influence on the
    // origin here.
    if (Transferencia()) return f_.edtEstabelecimentoOrigem->Text();
    if (!doDataset) return "";
    if (!Coluna("ESTABELECIMENTO_ORIGEM").empty()) return Coluna("ESTABELECIMENTO_ORIGEM");
    return Coluna("MARCA") + " - S.I.F " + Coluna("SIF");
  }

  host::TF_CertificadoInspecao& f_;
  // Held by reference, like the form: both must outlive the instance, which ImprimeCelulas keeps
  // as a local.
  const ValoresRodape& v_;
  const CelulaRodape* celula_ = nullptr;
  std::optional<bool> metodoC_;
};

}  // namespace

// Builds a fresh Celulas on each call, so the cached billing method lasts for one footer only.
void ImprimeCelulas(host::TF_CertificadoInspecao& form, print::TRDprint& impressora,
                    const std::vector<CelulaRodape>& celulas, const ValoresRodape& valores, Ocasiao ocasiao) {
  Celulas c(form, valores);
  for (const auto& celula : celulas) {
    // The occasions are bits: ocQuebras is 1 + 2 + 4 = 7, so it matches ocTerceiraPeca (4) but not
    // ocFinal (8). Testing them first spares the method lookup for cells of other footers.
    if (!(celula.ocasioes & ocasiao) || !c.NoMetodo(celula)) continue;
    // Taken before Texto, which returns a single string and has nothing to give for a list.
    if (celula.campo == CampoRodape::ListaSif) {
      c.Lista(impressora, celula);
      continue;
    }
    auto texto = c.Texto(celula);
    // Only nullopt skips the cell; an empty string is still printed at its position.
    if (!texto) continue;
    // The zero font set is a marker for the component's default font, which Imp uses, so it is not
    // passed to ImpF.
    if (celula.fontes == kFontePadrao)
      impressora.Imp(celula.posicao.linha, celula.posicao.coluna, *texto);
    else
      impressora.ImpF(celula.posicao.linha, celula.posicao.coluna, *texto, celula.fontes);
  }
}

}  // namespace nf::certificados
