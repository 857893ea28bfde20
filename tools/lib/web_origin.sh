# What makes a web origin fit to be built into the program (sourced by tools/release):
# "https://" and a host that is a DNS name, an IPv4 address or a bracketed IPv6 address, with
# an optional port; nothing after it. The origin becomes a C++ string literal, so a character
# that one would need escaped (a quotation mark, a backslash, a control or non-ASCII character)
# is refused first, by name.
#   vl_web_origin_problem ORIGIN   prints what is wrong and returns 1, or returns 0

vl_web_origin_problem() {
    local origin=$1 rest host port label LC_ALL=C
    if [[ $origin =~ [^\ -~] || $origin == *'"'* || $origin == *'\'* ]]; then
        echo "holds a character that a C++ string would need escaped"
        return 1
    fi
    if [[ $origin != https://* ]]; then
        echo "does not start with https://"
        return 1
    fi
    rest=${origin#https://}
    if [[ -z $rest || $rest == */* || $rest == *\?* || $rest == *#* || $rest == *@* ]]; then
        echo "is not an origin (https://host or https://host:port, nothing after it)"
        return 1
    fi
    host=$rest port=
    if [[ $rest == \[* && ! $rest =~ ^\[[^]]*\](:|$) ]]; then
        echo "has a host that is not a DNS name or an IP address"
        return 1
    fi
    if [[ $rest =~ ^(\[[^]]*\]|[^:]*)(:(.*))?$ ]]; then
        host=${BASH_REMATCH[1]}
        if [[ -n ${BASH_REMATCH[2]} ]]; then
            port=${BASH_REMATCH[3]}
            if ! [[ $port =~ ^[1-9][0-9]{0,4}$ ]] || ((port > 65535)); then
                echo "has a port that is not a number from 1 to 65535"
                return 1
            fi
        fi
    else
        echo "has a host that is not a DNS name or an IP address"
        return 1
    fi
    if vl_is_ipv4 "$host" || vl_is_bracketed_ipv6 "$host"; then return 0; fi
    # A DNS name: labels of letters, digits and inner hyphens, 1 to 63 each, 253 in all, and
    # not all digits at the end (that would be a malformed IPv4 address).
    if ((${#host} >= 1 && ${#host} <= 253)) && [[ ! $host =~ \.[0-9]+$ && ! $host =~ ^[0-9]+$ ]]; then
        local ok=yes IFS=.
        for label in $host; do
            [[ $label =~ ^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$ ]] || ok=no
        done
        [[ $host == .* || $host == *. || $host == *..* ]] && ok=no
        [ "$ok" = yes ] && return 0
    fi
    echo "has a host that is not a DNS name or an IP address"
    return 1
}

vl_is_ipv4() {
    local IFS=. part parts
    [[ $1 =~ ^[0-9]{1,3}(\.[0-9]{1,3}){3}$ ]] || return 1
    read -r -a parts <<<"$1"
    for part in "${parts[@]}"; do
        [[ $part == 0 || $part != 0* ]] && ((10#$part <= 255)) || return 1
    done
}

vl_is_bracketed_ipv6() {
    local inner groups count
    [[ $1 =~ ^\[(.*)\]$ ]] || return 1
    inner=${BASH_REMATCH[1]}
    # An IPv4 tail counts as two groups.
    if [[ $inner =~ ^(.*:)([0-9.]+)$ ]] && [[ ${BASH_REMATCH[2]} == *.* ]]; then
        local head=${BASH_REMATCH[1]} tail=${BASH_REMATCH[2]}
        vl_is_ipv4 "$tail" || return 1
        inner="${head}0:0"
    fi
    [[ $inner =~ ^[0-9A-Fa-f:]+$ ]] || return 1
    [[ $inner == *:::* ]] && return 1
    groups=${inner//::/:x:}
    [[ $groups == :x* ]] && groups=${groups#:}
    [[ $groups == *x: ]] && groups=${groups%:}
    [[ $groups == :* || $groups == *: ]] && return 1
    local IFS=: part
    count=0
    local double=0
    for part in $groups; do
        if [ "$part" = x ]; then
            double=$((double + 1))
            continue
        fi
        [[ $part =~ ^[0-9A-Fa-f]{1,4}$ ]] || return 1
        count=$((count + 1))
    done
    ((double <= 1)) || return 1
    if ((double == 1)); then ((count <= 7)); else ((count == 8)); fi
}
