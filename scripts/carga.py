#!/usr/bin/env python3
# Many clerks on one PostgreSQL server, run by scripts/carga.sh (which starts the cluster and
# passes its whereabouts in the environment). Each clerk is a thread that runs `cobranca`
# processes one after another: registers a return, imports its file, processes it. The returns
# of different clerks settle some of the same titles. Afterwards the ledger is checked with SQL.
#   carga.py ESCRITURARIOS RETORNOS LINHAS [--falhas]
import os
import select
import subprocess
import sys
import threading
import time

COBRANCA = os.environ['CARGA_COBRANCA']
PASTA = os.environ['CARGA_PASTA']
PG_BIN = os.environ['PG_BIN']
PG_DIR = os.environ['PG_DIR']
PG_PORTA = os.environ['PG_PORTA']
PG_USUARIO_SO = os.environ['PG_USUARIO_SO']

CONTA = 1               # the demo's Bradesco account (key), number 12345
NUMERO_CONTA = 12345
MODELO = 4              # demo title settled whole by the demo's return: the load's titles copy it
PRIMEIRO = 100001       # first title key of the load
REPETICOES = 30         # a command interrupted by a fault is run again up to this many times


def psql(banco, sql, entrada=None, verifica=True):
    p = subprocess.run([PG_BIN + '/psql', '-X', '-q', '-A', '-t', '-v', 'ON_ERROR_STOP=1',
                        '-h', '127.0.0.1', '-p', PG_PORTA, '-U', 'cobranca', '-d', banco,
                        '-c', sql] if entrada is None else
                       [PG_BIN + '/psql', '-X', '-q', '-A', '-t', '-v', 'ON_ERROR_STOP=1',
                        '-h', '127.0.0.1', '-p', PG_PORTA, '-U', 'cobranca', '-d', banco],
                       input=entrada, capture_output=True, text=True)
    if verifica and p.returncode != 0:
        raise SystemExit('carga: psql: ' + p.stderr.strip())
    return p.stdout.strip()


def endereco(banco):
    return 'postgresql://cobranca@127.0.0.1:%s/%s' % (PG_PORTA, banco)


def como_pg(*args):
    if os.getuid() == 0:
        return ['runuser', '-u', PG_USUARIO_SO, '--'] + list(args)
    return list(args)


# The files ----------------------------------------------------------------------------------

def nosso_numero(numero):
    # Bradesco's printed number: 11 digits and the modulo 11 digit over wallet and number.
    n = '%011d' % numero
    base = '09' + n
    soma, peso = 0, 2
    for c in reversed(base):
        soma += int(c) * peso
        peso = 2 if peso == 7 else peso + 1
    r = soma % 11
    return n + ('0' if r == 0 else 'P' if r == 1 else str(11 - r))


def poe(registro, inicio, texto):
    return registro[:inicio - 1] + texto + registro[inicio - 1 + len(texto):]


class Plano:
    """Which titles each return settles. A slot is one return of one clerk (e * R + r); the
    extra slots after them are the fault checks' own. Every 20th line of a slot lends its
    title to line +10 of the slot half the returns further on of the next clerk."""

    def __init__(self, e, r, linhas, extras):
        self.e, self.r, self.linhas = e, r, linhas
        self.slots = e * r + extras
        self.compartilhado = PRIMEIRO + self.slots * linhas
        self.credores = {self.dono(s) for s in range(e * r)} - {None}

    def dono(self, slot):
        # The slot that lends titles to this one, if any.
        if slot >= self.e * self.r or self.e * self.r < 2:
            return None
        e, r = divmod(slot, self.r)
        passo = max(1, self.r // 2)
        e2, r2 = (e - 1) % self.e, (r - passo) % self.r
        dono = e2 * self.r + r2
        return None if dono == slot else dono

    def compartilhado_de(self, slot, i):
        return self.compartilhado + slot * ((self.linhas + 19) // 20) + i // 20

    def titulo(self, slot, i):
        if slot < self.e * self.r and i % 20 == 0 and slot in self.credores:
            return self.compartilhado_de(slot, i)
        dono = self.dono(slot)
        if dono is not None and i % 20 == 10:
            return self.compartilhado_de(dono, i - 10)
        return PRIMEIRO + slot * self.linhas + i

    def ultimo(self):
        return self.compartilhado + self.slots * ((self.linhas + 19) // 20)


def modelo_demo(pasta_demo):
    with open(os.path.join(pasta_demo, 'CB151201.RET'), encoding='latin-1') as f:
        registros = [l.rstrip('\r\n') for l in f if l.strip()]
    detalhe = next(l for l in registros[1:-1]
                   if l[108:110] == '06' and int(l[37 + 10:62]) == MODELO)
    return registros[0], detalhe, registros[-1]


def escreve_arquivo(caminho, modelo, chaves):
    cabecalho, detalhe, trailer = modelo
    valor = int(detalhe[152:165])
    pago = int(detalhe[253:266])
    saida = [cabecalho]
    for n, k in enumerate(chaves):
        d = poe(detalhe, 38, '%010d%015d' % (CONTA, k))
        d = poe(d, 71, nosso_numero(k))
        d = poe(d, 117, ('C%d' % k).ljust(10)[:10])
        d = poe(d, 127, '0' * 8 + nosso_numero(k))
        saida.append(poe(d, 395, '%06d' % (n + 2)))
    t = poe(trailer, 18, '%08d' % len(chaves))
    t = poe(t, 26, '%014d' % (valor * len(chaves)))
    t = poe(t, 58, '%05d%012d%012d%05d%012d' % (0, 0, pago * len(chaves), len(chaves),
                                                 pago * len(chaves)))
    saida.append(poe(t, 395, '%06d' % (len(chaves) + 2)))
    with open(caminho, 'w', encoding='latin-1', newline='') as f:
        f.write('\r\n'.join(saida) + '\r\n')


def prepara(banco, plano, pasta):
    psql('postgres', 'CREATE DATABASE ' + banco)
    os.makedirs(pasta, exist_ok=True)
    demo = os.path.join(pasta, 'demo')
    p = subprocess.run([COBRANCA, 'demo', '--db', endereco(banco), '--arquivos', demo],
                       capture_output=True, text=True, cwd=pasta)
    if p.returncode != 0:
        raise SystemExit('carga: demo: ' + p.stderr.strip())
    # Open titles copied from the demo's, each with its own key, number and bank number.
    psql(banco,
         "INSERT INTO korva_fin.titulo_receber SELECT (jsonb_populate_record(t,"
         " jsonb_build_object('sequencial_titulo_receber', g, 'numero_titulo', 'C' || g,"
         " 'numero_titulo_banco', g::text, 'data_baixa', NULL))).*"
         " FROM korva_fin.titulo_receber t, generate_series(%d, %d) g"
         " WHERE t.sequencial_titulo_receber = %d;"
         "INSERT INTO korva_fin.relacionamento_titulo_receber SELECT (jsonb_populate_record(x,"
         " jsonb_build_object('id_relacionamento_titulo_receber', g,"
         " 'sequencial_titulo_receber', g))).*"
         " FROM korva_fin.relacionamento_titulo_receber x, generate_series(%d, %d) g"
         " WHERE x.sequencial_titulo_receber = %d;"
         "CREATE TABLE public.carga_esperado (titulo BIGINT PRIMARY KEY);"
         "CREATE TABLE public.carga_retorno (retorno BIGINT PRIMARY KEY, linhas INT,"
         " arquivo TEXT)" % (PRIMEIRO, plano.ultimo(), MODELO, PRIMEIRO, plano.ultimo(), MODELO))
    modelo = modelo_demo(demo)
    arquivos = {}
    esperados = set()
    for slot in range(plano.slots):
        e, r = divmod(slot, plano.r)
        sub = os.path.join(pasta, 'escriturario%02d' % (e + 1))
        os.makedirs(sub, exist_ok=True)
        caminho = os.path.join(sub, 'CB%02d%04d.RET' % (e + 1, r + 1))
        chaves = [plano.titulo(slot, i) for i in range(plano.linhas)]
        escreve_arquivo(caminho, modelo, chaves)
        esperados.update(chaves)
        arquivos[slot] = caminho
    psql(banco, None, entrada='COPY public.carga_esperado FROM STDIN;\n' +
         ''.join('%d\n' % k for k in sorted(esperados)) + '\\.\n')
    return arquivos


# The clerks ---------------------------------------------------------------------------------

class Registro:
    def __init__(self):
        self.trava = threading.Lock()
        self.tempos = {'novo': [], 'importar': [], 'processar': []}
        self.erros = []          # what went wrong, one text each
        self.interrompidos = 0   # commands that a fault ended (with one clear line)
        self.refeitos = 0        # and that completed when run again
        self.mensagens = {}      # the clear lines seen, counted
        self.em_voo = {'novo': 0, 'importar': 0, 'processar': 0}
        self.retornos = []       # (retorno, linhas, arquivo)
        self.esperas = 0         # runs that told they waited for another's titles
        self.sem_resposta = set()  # returns whose commit went through but its answer was lost

    def erro(self, texto):
        with self.trava:
            self.erros.append(texto)


def executa(reg, banco, op, args, linhas, falhas, ambiente=None):
    """Runs one clerk command; under faults, runs it again until it completes. Returns its
    standard output, or None when it never completed."""
    env = dict(os.environ, COBRANCA_DB=endereco(banco), LANG='C.UTF-8')
    env.pop('COBRANCA_CONFIG', None)
    if ambiente:
        env.update(ambiente)
    for tentativa in range(REPETICOES if falhas else 1):
        with reg.trava:
            reg.em_voo[op] += 1
        inicio = time.monotonic()
        try:
            p = subprocess.run([COBRANCA] + args, capture_output=True, text=True, env=env,
                               timeout=300)
        except subprocess.TimeoutExpired:
            with reg.trava:
                reg.em_voo[op] -= 1
            reg.erro('%s %s: sem resposta em 300 s' % (op, ' '.join(args)))
            return None
        duracao = time.monotonic() - inicio
        with reg.trava:
            reg.em_voo[op] -= 1
        if p.returncode == 0:
            with reg.trava:
                reg.tempos[op].append((duracao, linhas))
                reg.esperas += p.stderr.count('espera outro processamento')
                if tentativa:
                    reg.refeitos += 1
            return p.stdout
        linhas_erro = [l for l in p.stderr.splitlines() if l.strip()]
        if not falhas:
            reg.erro('%s %s: saída %d: %s' % (op, ' '.join(args), p.returncode,
                                              ' | '.join(linhas_erro)))
            return None
        if len(linhas_erro) != 1:
            reg.erro('%s: %d linhas de erro em vez de uma: %s'
                     % (op, len(linhas_erro), ' | '.join(linhas_erro)))
        with reg.trava:
            reg.interrompidos += 1
            m = linhas_erro[0] if linhas_erro else '(nada)'
            # Numbers out, so that the same message counts once.
            chave = ''.join('N' if c.isdigit() else c for c in m)
            while 'NN' in chave:
                chave = chave.replace('NN', 'N')
            reg.mensagens[chave] = reg.mensagens.get(chave, 0) + 1
        if tentativa and op == 'processar' and 'já foi processado' in p.stderr:
            # The earlier try committed and only its answer was lost: the file kept its name.
            if op == 'processar':
                with reg.trava:
                    reg.sem_resposta.add(int(args[-1]))
            return ''
        time.sleep(0.3)
    reg.erro('%s %s: não concluiu em %d tentativas' % (op, ' '.join(args), REPETICOES))
    return None


def escriturario(reg, banco, plano, arquivos, e, falhas):
    for r in range(plano.r):
        slot = e * plano.r + r
        arquivo = arquivos[slot]
        saida = executa(reg, banco, 'novo', ['retorno', 'novo', '--banco', '237', '--conta',
                                             str(NUMERO_CONTA)], 0, falhas)
        if saida is None:
            continue
        retorno = saida.strip()
        with reg.trava:
            reg.retornos.append((int(retorno), plano.linhas, arquivo))
        if executa(reg, banco, 'importar', ['retorno', 'importar', '--retorno', retorno,
                                            '--arquivo', arquivo], plano.linhas,
                   falhas) is None:
            continue
        executa(reg, banco, 'processar', ['retorno', 'processar', '--retorno', retorno],
                plano.linhas, falhas)


# Faults ---------------------------------------------------------------------------------------

def espera_em_voo(reg, op, limite):
    fim = time.monotonic() + limite
    while time.monotonic() < fim:
        with reg.trava:
            if reg.em_voo[op] > 0:
                return True
        time.sleep(0.005)
    return False


def reinicia_servidor():
    subprocess.run(como_pg(PG_BIN + '/pg_ctl', '-D', PG_DIR + '/dados', '-l',
                           PG_DIR + '/servidor.log', '-m', 'immediate', '-w', '-t', '60',
                           'restart'), capture_output=True, check=True)


def derruba_conexao(banco):
    return psql(banco,
                "SELECT count(pg_terminate_backend(pid)) FROM (SELECT pid FROM pg_stat_activity"
                " WHERE datname = current_database() AND pid <> pg_backend_pid()"
                " AND backend_type = 'client backend' AND state <> 'idle'"
                " ORDER BY query_start LIMIT 1) x", verifica=False)


def provoca_falhas(reg, banco, feitas, parar):
    # The server restarted in the middle of an import and of a processing run, and one clerk's
    # connection ended by the server while it processes.
    roteiro = [('importar', 'reinício do servidor durante uma importação', reinicia_servidor),
               ('processar', 'reinício do servidor durante um processamento', reinicia_servidor),
               ('processar', 'conexão de um escriturário encerrada pelo servidor',
                lambda: derruba_conexao(banco))]
    for op, nome, acao in roteiro:
        if parar.is_set() or not espera_em_voo(reg, op, 120):
            return
        time.sleep(0.05)
        acao()
        feitas.append(nome)
        time.sleep(0.5)


# Refusal and waiting, each against a lock a session of its own holds -----------------------

class Sessao:
    """A psql session kept open, holding the locks another clerk's run would hold."""

    def __init__(self, banco):
        self.p = subprocess.Popen([PG_BIN + '/psql', '-X', '-q', '-A', '-t', '-h', '127.0.0.1',
                                   '-p', PG_PORTA, '-U', 'cobranca', '-d', banco],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def trava(self, sql):
        self.p.stdin.write('BEGIN;\n' + sql + ';\n\\echo travado\n')
        self.p.stdin.flush()
        while True:
            l = self.p.stdout.readline()
            if not l or l.strip() == 'travado':
                return

    def solta(self):
        self.p.stdin.write('COMMIT;\n\\q\n')
        self.p.stdin.flush()
        self.p.wait()


def confere_travas(reg, banco, plano, arquivos):
    env = dict(os.environ, COBRANCA_DB=endereco(banco), LANG='C.UTF-8')
    achados = []
    base = plano.e * plano.r
    retornos = []
    for k in range(2):
        retorno = executa(reg, banco, 'novo', ['retorno', 'novo', '--banco', '237', '--conta',
                                               str(NUMERO_CONTA)], 0, True)
        retorno = retorno.strip()
        executa(reg, banco, 'importar', ['retorno', 'importar', '--retorno', retorno,
                                         '--arquivo', arquivos[base + k]], plano.linhas, True)
        with reg.trava:
            reg.retornos.append((int(retorno), plano.linhas, arquivos[base + k]))
        retornos.append(retorno)

    # Another clerk is processing this very return: refused within seconds, nothing done.
    s = Sessao(banco)
    s.trava('SELECT 1 FROM korva_fin.retorno WHERE sequencial_retorno = %s FOR UPDATE'
            % retornos[0])
    inicio = time.monotonic()
    try:
        p = subprocess.run([COBRANCA, 'retorno', 'processar', '--retorno', retornos[0]],
                           capture_output=True, text=True,
                           env=dict(env, COBRANCA_BANCO_ESPERA_TRAVA='2'), timeout=30)
        saida, linhas = p.returncode, [l for l in p.stderr.splitlines() if l.strip()]
    except subprocess.TimeoutExpired:
        saida, linhas = None, ['(sem resposta em 30 s)']
    duracao = time.monotonic() - inicio
    s.solta()
    if saida in (0, None) or len(linhas) != 1 or duracao > 10 or \
            not os.path.exists(arquivos[base]):
        reg.erro('retorno em processamento por outro: saída %s em %.1f s: %s'
                 % (saida, duracao, ' | '.join(linhas)))
    else:
        achados.append('recusa em %.1f s: %s' % (duracao, linhas[0]))
    executa(reg, banco, 'processar', ['retorno', 'processar', '--retorno', retornos[0]],
            plano.linhas, True)

    # Another clerk's run holds a title of this return: told so while waiting, then done.
    s = Sessao(banco)
    titulo = plano.titulo(base + 1, plano.linhas // 2)
    s.trava('SELECT 1 FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = %d'
            ' FOR UPDATE' % titulo)
    p = subprocess.Popen([COBRANCA, 'retorno', 'processar', '--retorno', retornos[1]],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    pronto, _, _ = select.select([p.stderr], [], [], 10)
    aviso = p.stderr.readline().strip() if pronto else ''
    time.sleep(1)
    s.solta()
    saida, resto = p.communicate(timeout=120)
    if p.returncode != 0 or not aviso:
        reg.erro('espera pelos títulos de outro processamento: saída %d, aviso "%s": %s'
                 % (p.returncode, aviso, resto.strip()))
    else:
        achados.append('espera avisada: ' + aviso)
    return achados


# The ledger -----------------------------------------------------------------------------------

def confere(banco, reg):
    psql(banco, None, entrada='COPY public.carga_retorno FROM STDIN;\n' +
         ''.join('%d\t%d\t%s\n' % r for r in reg.retornos) + '\\.\n')
    # Titles settled more than once.
    duas_vezes = int(psql(banco,
        "SELECT count(*) FROM (SELECT r.sequencial_titulo_receber FROM"
        " korva_fin.recebimento_titulo r JOIN public.carga_esperado e"
        " ON e.titulo = r.sequencial_titulo_receber GROUP BY 1 HAVING count(*) > 1) x"))
    # Each return processed whole (every staged line processed, one log item each) or not at all
    # (no line processed, no log item).
    por_retorno = psql(banco,
        "SELECT c.retorno, c.linhas, c.arquivo,"
        " EXISTS (SELECT 1 FROM korva_fin.log_retorno l WHERE l.sequencial_retorno = c.retorno"
        "  AND l.processado = 1),"
        " (SELECT count(*) FROM korva_fin.arquivo_retorno a WHERE a.sequencial_retorno = c.retorno),"
        " (SELECT count(*) FROM korva_fin.arquivo_retorno a WHERE a.sequencial_retorno = c.retorno"
        "  AND a.processado = 1),"
        " (SELECT count(*) FROM korva_fin.log_retorno_item i JOIN korva_fin.log_retorno l"
        "  ON l.id_log_retorno = i.id_log_retorno WHERE l.sequencial_retorno = c.retorno),"
        " (SELECT count(*) FROM korva_fin.log_retorno_item i JOIN korva_fin.log_retorno l"
        "  ON l.id_log_retorno = i.id_log_retorno WHERE l.sequencial_retorno = c.retorno"
        "  AND i.liquidado = 1)"
        " FROM public.carga_retorno c ORDER BY 1")
    pela_metade = perdidas = liquidacoes = 0
    erros_arquivo = []
    for linha in por_retorno.splitlines():
        retorno, linhas, arquivo, feito, staged, processadas, itens, liquidados = linha.split('|')
        linhas, staged, processadas, itens = int(linhas), int(staged), int(processadas), int(itens)
        liquidacoes += int(liquidados)
        feito = feito == 't'
        if feito:
            if staged != linhas or processadas != staged or itens != staged:
                pela_metade += 1
            perdidas += max(0, linhas - itens)
            bak = os.path.splitext(arquivo)[0] + '.BAK'
            if int(retorno) in reg.sem_resposta:
                pass
            elif os.path.exists(arquivo) or not os.path.exists(bak):
                erros_arquivo.append('retorno %s processado sem o arquivo renomeado' % retorno)
        else:
            if processadas or itens:
                pela_metade += 1
            perdidas += linhas
            if not os.path.exists(arquivo):
                erros_arquivo.append('retorno %s não processado e sem o arquivo %s'
                                     % (retorno, arquivo))
    # Every title of the files settled by one of the returns; receipts = settlement lines booked.
    sem_recebimento = int(psql(banco,
        "SELECT count(*) FROM public.carga_esperado e WHERE NOT EXISTS (SELECT 1 FROM"
        " korva_fin.recebimento_titulo r WHERE r.sequencial_titulo_receber = e.titulo)"))
    recebimentos = int(psql(banco,
        "SELECT count(*) FROM korva_fin.recebimento_titulo r JOIN public.carga_esperado e"
        " ON e.titulo = r.sequencial_titulo_receber"))
    titulos = int(psql(banco, "SELECT count(*) FROM public.carga_esperado"))
    if recebimentos > liquidacoes:
        duas_vezes += recebimentos - liquidacoes
    perdidas = max(perdidas, sem_recebimento, liquidacoes - recebimentos)
    print('razão: %d títulos nos arquivos, %d recebimentos, %d linhas de liquidação lançadas,'
          ' %d títulos sem recebimento' % (titulos, recebimentos, liquidacoes, sem_recebimento))
    return duas_vezes, pela_metade, perdidas, erros_arquivo


# One round ------------------------------------------------------------------------------------

def percentil(valores, p):
    v = sorted(valores)
    if not v:
        return 0.0
    return v[min(len(v) - 1, int(round(p / 100.0 * (len(v) - 1))))]


def rodada(banco, e, r, linhas, falhas):
    plano = Plano(e, r, linhas, 2 if falhas else 0)
    pasta = os.path.join(PASTA, banco)
    arquivos = prepara(banco, plano, pasta)
    reg = Registro()
    feitas = []
    parar = threading.Event()
    caos = threading.Thread(target=provoca_falhas, args=(reg, banco, feitas, parar)) \
        if falhas else None
    escriturarios = [threading.Thread(target=escriturario,
                                      args=(reg, banco, plano, arquivos, i, falhas))
                     for i in range(e)]
    inicio = time.monotonic()
    if caos:
        caos.start()
    for t in escriturarios:
        t.start()
    for t in escriturarios:
        t.join()
    parede = time.monotonic() - inicio
    parar.set()
    if caos:
        caos.join()
    achados = confere_travas(reg, banco, plano, arquivos) if falhas else []
    duas_vezes, pela_metade, perdidas, erros_arquivo = confere(banco, reg)
    for m in erros_arquivo:
        reg.erro(m)

    total = e * r * linhas
    taxa = total / parede if parede > 0 else 0.0
    print('%d escriturário(s) × %d retornos × %d linhas (%s): %.1f s' % (
        e, r, linhas, 'com falhas' if falhas else 'sem falhas', parede))
    print('  %-10s %6s %9s %9s %10s' % ('operação', 'qtde', 'p50 ms', 'p99 ms', 'linhas/s'))
    for op in ('novo', 'importar', 'processar'):
        t = reg.tempos[op]
        dur = [d for d, _ in t]
        soma = sum(dur)
        lin = sum(n for _, n in t)
        print('  %-10s %6d %9.0f %9.0f %10s' % (
            op, len(t), percentil(dur, 50) * 1000, percentil(dur, 99) * 1000,
            '%.0f' % (lin / soma) if lin and soma else '-'))
    print('  processamentos que esperaram pelos títulos de outro: %d' % reg.esperas)
    if falhas:
        print('  falhas provocadas: ' + ('; '.join(feitas) or 'nenhuma'))
        print('  comandos interrompidos: %d (cada um com uma linha de erro), refeitos e concluídos:'
              ' %d' % (reg.interrompidos, reg.refeitos))
        for m, n in sorted(reg.mensagens.items(), key=lambda x: -x[1]):
            print('    %dx %s' % (n, m))
        if reg.sem_resposta:
            print('  confirmados sem resposta (a queda veio depois do commit; refeitos, recusados'
                  ' como já processados): %d' % len(reg.sem_resposta))
        for a in achados:
            print('  ' + a)
    for m in reg.erros[:20]:
        print('  erro: ' + m)
    return {'taxa': taxa, 'duas_vezes': duas_vezes, 'pela_metade': pela_metade,
            'perdidas': perdidas, 'erros': len(reg.erros)}


def main():
    args = [a for a in sys.argv[1:] if a != '--falhas']
    falhas = '--falhas' in sys.argv[1:]
    e = int(args[0]) if len(args) > 0 else 8
    r = int(args[1]) if len(args) > 1 else 20
    linhas = int(args[2]) if len(args) > 2 else 1000
    if e < 1 or r < 1 or linhas < 1:
        raise SystemExit('uso: carga.sh [ESCRITURARIOS] [RETORNOS] [LINHAS] [--falhas]')
    um = None
    if e > 1 and not falhas:
        um = rodada('carga_1', 1, r, linhas, False)
    res = rodada('carga_%d' % e, e, r, linhas, falhas)
    if um:
        print('1 escriturário: %.0f linhas/s; %d escriturários: %.0f linhas/s (%.2f×)'
              % (um['taxa'], e, res['taxa'], res['taxa'] / um['taxa'] if um['taxa'] else 0))
    contas = [res['duas_vezes'], res['pela_metade'], res['perdidas'], res['erros']]
    if um:
        contas = [a + b for a, b in zip(contas, [um['duas_vezes'], um['pela_metade'],
                                                 um['perdidas'], um['erros']])]
    print('carga: %d escriturários, %d retornos, %d linhas: %.0f linhas/s; lançados duas vezes %d;'
          ' retornos pela metade %d; linhas perdidas %d; erros %d'
          % (e, r, linhas, res['taxa'], contas[0], contas[1], contas[2], contas[3]))
    return 1 if any(contas) else 0


if __name__ == '__main__':
    sys.exit(main())
