// cobranca retorno enviar, cobranca retorno consultar: returns of accounts served by the
// billing web service.
#include <QStringList>
#include <iostream>
#include <limits>

#include "host.h"

namespace host {

namespace {

// Shared by both commands. A missing option gets its own usage message; otherwise the number is
// read with 1 as the lower bound, so zero is outside the accepted range.
qlonglong retornoObrigatorio(Contexto& ctx) {
    if (!ctx.tem("retorno")) throw ErroUso("informe o retorno: --retorno N");
    return ctx.inteiro("retorno", 1, std::numeric_limits<qlonglong>::max());
}

int enviar(Contexto& ctx) {
    // The options are read before the service is called, so a missing --retorno or --arquivo stops
    // the command with nothing sent.
    const qlonglong retorno = retornoObrigatorio(ctx);
    const QString arquivo = ctx.opcao("arquivo");
    if (arquivo.isEmpty()) throw ErroUso("informe o arquivo: --arquivo ARQUIVO");
    const bool json = querJson(ctx);
    const QVariantMap r =
        chamaServico(ctx, "retornoEnviar", {{"retorno", retorno}, {"arquivo", arquivo}});
    if (json) {
        // The file name printed here is the one in the service's reply, not the text given with
        // --arquivo.
        imprimeJson({{"retorno", retorno},
                     {"arquivo", r.value("arquivo").toString()},
                     {"protocolo", r.value("protocolo").toString()}});
        return Feito;
    }
    std::cout << "Retorno " << retorno << ": arquivo enviado ao serviço de cobrança, protocolo "
              << r.value("protocolo").toString().toStdString() << "\n";
    return Feito;
}

// Both output forms share the ending: the format changes what is printed, not the result code.
int consultar(Contexto& ctx) {
    const qlonglong retorno = retornoObrigatorio(ctx);
    const bool json = querJson(ctx);
    const QVariantMap r = chamaServico(ctx, "retornoConsultar", {{"retorno", retorno}});
    // A reply without this key gives an empty list, which counts as nothing skipped.
    const QStringList ignorados = r.value("ignorados").toStringList();
    if (json) {
        imprimeJson({{"retorno", retorno},
                     {"linhas", r.value("linhas").toInt()},
                     {"ignorados", ignorados}});
    } else {
        std::cout << "Retorno " << retorno << ": " << r.value("linhas").toInt()
                  << " linha(s) do serviço de cobrança\n";
        for (const QString& id : ignorados)
            std::cout << "  título " << id.toStdString() << ": documento não obtido\n";
        // Flushed so that the lines above come out before the standard error summary when both
        // streams go to the same place.
        std::cout.flush();
    }
    // Skipped titles do not make the command fail: the lines obtained stand, and the distinct code
    // lets a script notice that some are missing.
    if (ignorados.isEmpty()) return Feito;
    std::cerr << "cobranca: " << ignorados.size()
              << " título(s) não puderam ser consultados e ficaram sem linha" << std::endl;
    return FeitoComDescartes;
}

// A plain pointer to a literal needs no run-time initialisation, so it is ready when the two
// objects below are constructed.
const char* const kConfiguracao =
    "O serviço é o das configurações plugboleto/endereco, plugboleto/cnpj_sh, "
    "plugboleto/token_sh, plugboleto/cnpj_cedente e plugboleto/prazo (segundos, padrão 30), "
    "no arquivo de configurações ou no ambiente (COBRANCA_PLUGBOLETO_ENDERECO, ...).";

// The QString wrapper is needed for the + that joins kConfiguracao, as two C strings cannot be
// added.
Registro r1({"retorno enviar",
             "retorno enviar --retorno N --arquivo ARQUIVO [--formato texto|json]    envia o "
             "arquivo de retorno ao serviço de cobrança (contas PM/PA)",
             enviar,
             QString("  --retorno N        o retorno, de uma conta de tipo de remessa PM ou PA\n"
                     "  --arquivo ARQUIVO  o arquivo do banco\n"
                     "  --formato json     {retorno, arquivo, protocolo}\n"
                     "O protocolo devolvido fica no retorno, para 'retorno consultar'. ") +
                 kConfiguracao});
// The exit code 3 promised in this help is the FeitoComDescartes result of consultar; keep the two
// in step.
Registro r2({"retorno consultar",
             "retorno consultar --retorno N [--formato texto|json]    traz do serviço de "
             "cobrança as linhas do retorno enviado",
             consultar,
             QString("  --retorno N     o retorno enviado por 'retorno enviar'\n"
                     "  --formato json  {retorno, linhas, ignorados: [id de integração]}\n"
                     "As linhas do retorno são substituídas pelas do serviço. Títulos cujo "
                     "documento não pôde ser obtido são listados e a saída é 3. ") +
                 kConfiguracao});

}  // namespace

}  // namespace host
