#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantHash>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "retorno/campos_retorno.h"

// A return layout as data: the kinds of record the bank writes, recognised by their type
// positions, each with its field table; the reason table; which layout items read the file;
// and the resolution steps the bank does differently. Reading a file through it needs no
// window and no database: it yields neutral lines that the staging pipeline
// (importacao_retorno.h) resolves and stores.
namespace cobranca {

// A step of the staging pipeline, run against the database for one detail line.
class PreparoLinha;
class ContratoImportador;
using Etapa = void (*)(PreparoLinha&);
// A step the layout does not take.
void PulaEtapa(PreparoLinha&);

// The pipeline's steps in the order they run; null: the default step.
struct EtapasImportacao {
    Etapa titulo = nullptr;       // SEQUENCIAL_TITULO_RECEBER
    Etapa conta = nullptr;        // SEQUENCIAL_CONTA_CORRENTE / _ORIGINAL
    Etapa datas = nullptr;        // DATA_OPERACAO (and the credit date of some banks)
    Etapa despesas = nullptr;     // VALOR_DESPESA when the bank splits it (default: as read)
    Etapa motivos = nullptr;      // MOTIVO_REJEICAO from the reason table
    Etapa dadosTitulo = nullptr;  // the title's data (BuscaDadosTitulo, every switch on)
    Etapa execucao = nullptr;     // EXECUTA_RET_INSTRUCAO / EXECUTA_MOV_BANCARIO
    Etapa aposPostar = nullptr;   // after the line is posted (an error row it raises); none
};

// What an rgLayout item does with the file.
struct AcaoLayout {
    enum class Tipo { Le, Recusa, Ignora };
    Tipo tipo = Tipo::Ignora;
    QString mensagem;  // Recusa: the warning shown
};
AcaoLayout LeArquivo();
AcaoLayout Recusa(const QString& mensagem);
AcaoLayout Ignora();

// The text a record carries at its type positions.
struct Marca {
    int de;
    int ate;
    const char* texto;
};

struct TipoRegistro {
    enum class Papel {
        Cabecalho,    // yields no line; its values stay for the details after it
        Detalhe,      // yields a line
        Complemento,  // completes the detail just before it (a CNAB 240 segment U after its T)
        Trailer,      // yields nothing
    };
    QString nome;
    Papel papel = Papel::Detalhe;
    std::vector<Marca> marcas;  // every one must match
    std::vector<CampoRetorno> campos;
    int largura = 400;  // the record's width in the bank's file
    // A detail whose line is whole only with the complement that follows it.
    bool pedeComplemento = false;
    // A bank whose last field runs to the end of a longer record: the widest it writes
    // (0: largura).
    int larguraMaxima = 0;

    bool reconhece(QStringView linha) const;
    // The last position the table reads.
    int ultimaPosicao() const;
    // The widest record of the kind that is read.
    int larguraLida() const;
    // A record of n positions can be read: not longer than the width, and what is missing
    // of a shorter one only blanks the table reads as text (a transfer that strips them).
    bool aceitaLargura(qsizetype n) const;
    // The line without the blanks past the width, when they are only blanks (a transfer
    // that pads); else the line as it is.
    QStringView semBrancosAlem(QStringView linha) const;
};


struct LeiauteRetorno {
    QString nome = {};  // the export is ex_importa_retorno_cobranca_ + nome
    int banco = 0;  // bank of the file-name check and the lookups; 0: the registration's
    // "Nome do arquivo fora do padrão para o Banco " + nomeBanco + "." (banco 0: the code of the
    // registration's bank instead)
    QString nomeBanco = {};
    // The first line of that refusal for a bank whose text does not read "o Banco ...".
    QString nomeArquivoForaPadrao = {};
    // Its second line: where the clerk looks for the prefixes.
    QString verifiquePrefixos =
        QStringLiteral("Verifique os prefixos e extensões de retorno, cadastrados no Banco.");
    std::array<AcaoLayout, 4> layouts = {};
    std::vector<TipoRegistro> registros = {};
    const TabelaMotivos* motivos = nullptr;
    EtapasImportacao etapas = {};
    // Set for the one importer whose export does not follow the family's name.
    QString exportacaoPropria = {};
    // The headers' and trailers' values are read over the whole file before any line (the
    // last record of each kind counts) and every detail sees them: for a bank whose details
    // need what a record after them, or the last header, says.
    bool valoresDoArquivo = false;
    // Run after that first pass, before any line is staged; it may add values of its own
    // (an account it settled with the user). False: the import ends with no line.
    bool (*confereArquivo)(ContratoImportador& importacao, QVariantHash& valores) = nullptr;

    QString exportacao() const;
    const TipoRegistro* tipoDe(QStringView linha) const;
};

// One line of the file read through its record kind: staging values by column, working
// values by name, and what the last header left. A plain value; nothing behind it.
struct LinhaLida {
    int linha = 0;  // line of the file, from 1
    int ordem = 0;  // the detail's number among the file's details, from 1
    const TipoRegistro* tipo = nullptr;
    QVariantHash colunas;
    QVariantHash valores;
    QVariantHash cabecalho;

    // A working value, else a staging value, else a header value; invalid when none.
    QVariant valor(const QString& nome) const;
};

// A line of the file that could not be staged, and why.
struct LinhaDescartada {
    int linha;  // line of the file, from 1
    QString motivo;
};

// Where the reader hands what it read: whole lines, and lines it had to drop after the fact
// (a detail whose complement never came, a complement without its detail).
struct SaidaLeitura {
    std::function<void(LinhaLida&&)> linha;
    std::function<void(int numero, const QString& motivo)> descarte;
};

// Reads the lines of one file in order. A header keeps its values for the details that
// follow; a detail yields its line (with its complement's fields, when it asks for one);
// anything else yields nothing. A record that cannot be read (its width, a field that does
// not convert) raises Erro with the reason.
class LeitorRetorno {
  public:
    explicit LeitorRetorno(const LeiauteRetorno& leiaute) : leiaute_(leiaute) {}
    // Values of the whole file (ValoresDoArquivo) that every detail sees over its header's.
    void defineValoresArquivo(QVariantHash valores) { arquivo_ = std::move(valores); }
    void le(int numero, QStringView linha, const SaidaLeitura& saida);
    // The end of the file: a detail still waiting for its complement is dropped.
    void termina(const SaidaLeitura& saida);

  private:
    const QStringList& nomes(const TipoRegistro& tipo);
    void leCampos(const TipoRegistro& tipo, QStringView linha, LinhaLida& l);
    void largaPendente(const SaidaLeitura& saida);

    const LeiauteRetorno& leiaute_;
    QVariantHash cabecalho_;
    QVariantHash arquivo_;
    std::optional<LinhaLida> pendente_;
    int detalhes_ = 0;
    // The destinations' names of each kind, made once per file rather than once per field.
    QHash<const TipoRegistro*, QStringList> nomes_;
};

// The lines of a bank file read as a stream: CR LF, LF or CR end a line, a last line without
// an end still counts, a final end-of-file mark (0x1A) is no line. A line longer than
// kMaximoLinha keeps only its start (no layout reads that far; it is refused all the same).
class LeitorLinhas {
  public:
    static constexpr qsizetype kMaximoLinha = 4096;
    explicit LeitorLinhas(QIODevice& origem) : origem_(origem) {}
    // The next line's bytes without its end; false at the end of the file.
    bool proxima(QByteArray& linha);

  private:
    bool enche();

    QIODevice& origem_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool fim_ = false;
};

// What one pass over a file tells before anything of it is staged.
struct ExameArquivo {
    qsizetype linhas = 0;
    qsizetype registros = 0;  // lines that are not blank
    bool binario = false;  // a byte 0: no bank file has one
    bool utf8 = false;     // valid UTF-8 with characters beyond ASCII: read as UTF-8
    QString primeira, ultima;  // the first and last lines that are not blank
    qsizetype detalhes = 0;  // lines that are details of the layout at an accepted width
};
ExameArquivo ExaminaArquivo(const LeiauteRetorno& leiaute, QIODevice& origem);
// Why the file is not a whole return of the layout (no header first, no trailer last, lines
// between them and none a detail); empty when it is one. A header and a trailer alone are a
// bank's "nothing today".
QString ConfereEstrutura(const LeiauteRetorno& leiaute, const ExameArquivo& exame,
                         const QString& nomeArquivo);
// A line's bytes as text: UTF-8 when the file is, else Windows-1252.
QString DecodificaLinha(QByteArrayView bytes, bool utf8);
// The first pass of a layout with valoresDoArquivo: the fields of its headers and trailers
// over the whole file, the last record of each kind counting; a record that does not convert
// gives nothing.
QVariantHash ValoresDoArquivo(const LeiauteRetorno& leiaute, QIODevice& origem, bool utf8);

// A whole file read through a layout: its detail lines and the lines it dropped, or why
// the file as a whole is refused (then nothing is read).
struct ArquivoLido {
    QString recusa;
    std::vector<LinhaLida> linhas;
    QList<LinhaDescartada> descartadas;
};
ArquivoLido AnalisaRetorno(const LeiauteRetorno& leiaute, QByteArrayView bytes);

// Every return layout of the library, in registration order; and one by its layout name.
const std::vector<const LeiauteRetorno*>& LeiautesRetorno();
const LeiauteRetorno* LeiauteRetornoPorNome(QStringView nome);
// A static of each parser file registers its layout.
struct RegistraLeiauteRetorno {
    explicit RegistraLeiauteRetorno(const LeiauteRetorno& leiaute);
};

}  // namespace cobranca
