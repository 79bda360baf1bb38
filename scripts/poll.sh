# Sourced by the scripts that drive the game under Xvfb.
# poll SECONDS COMMAND...: retries COMMAND every 0.1 s until it succeeds or time runs out.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}
